#include "platform/ui/layout/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

constexpr double defaultSpacing = 8;
constexpr double defaultSpacerLength = 8;
// Nested stacks of both axes ask a cell well over eight distinct proposals in one pass; a cache
// smaller than that forgets them in turn and measures the whole page again on every update.
constexpr std::size_t cacheCapacity = 32;

bool isRightToLeft(const Element& e)
{
    return e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
}

// The element a transparent wrapper (component, type-erased view) stands for.
Element* unwrap(Element* e)
{
    while (e && (e->kind() == ViewKind::component || e->kind() == ViewKind::anyView) && !e->children.empty()) {
        e = e->children[0].get();
    }
    return e;
}

// Whether the element answers every proposal with its content's size for the same proposal
// (computeModified's last case, components and type-erased views): its content keeps those
// sizes, so it keeps none of its own. A page's chains of components and modifiers around each
// view would otherwise hold the same proposals at every level.
bool handsProposalOn(const Element& e)
{
    switch (e.kind()) {
    case ViewKind::component:
    case ViewKind::anyView:
        return true;
    case ViewKind::modified:
        return e.modifier()->visit([](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            return !(std::is_same_v<M, FrameModifier> || std::is_same_v<M, FlexibleFrameModifier>
                || std::is_same_v<M, ContainerRelativeFrameModifier> || std::is_same_v<M, PaddingModifier>
                || std::is_same_v<M, FixedSizeModifier> || std::is_same_v<M, AspectRatioModifier>);
        });
    default:
        return false;
    }
}

// Whether the element is a spacer, through transparent wrappers and modifiers.
bool isSpacer(const Element& element)
{
    const Element* e = &element;
    while (e->kind() == ViewKind::modified || e->kind() == ViewKind::component || e->kind() == ViewKind::anyView) {
        if (e->children.empty()) {
            return false;
        }
        e = e->children[0].get();
    }
    return e->kind() == ViewKind::spacer;
}

double along(const Size& s, bool vertical)
{
    return vertical ? s.height : s.width;
}
double across(const Size& s, bool vertical)
{
    return vertical ? s.width : s.height;
}
std::optional<double> along(const ProposedSize& p, bool vertical)
{
    return vertical ? p.height : p.width;
}
std::optional<double> across(const ProposedSize& p, bool vertical)
{
    return vertical ? p.width : p.height;
}
ProposedSize make(std::optional<double> alongValue, std::optional<double> acrossValue, bool vertical)
{
    return vertical ? ProposedSize{acrossValue, alongValue} : ProposedSize{alongValue, acrossValue};
}
Size makeSize(double alongValue, double acrossValue, bool vertical)
{
    return vertical ? Size{acrossValue, alongValue} : Size{alongValue, acrossValue};
}

double alignOffset(HorizontalAlignment a, double container, double child, bool rtl)
{
    switch (a) {
    case HorizontalAlignment::leading:
        return rtl ? container - child : 0;
    case HorizontalAlignment::trailing:
        return rtl ? 0 : container - child;
    case HorizontalAlignment::center:
        break;
    }
    return (container - child) / 2;
}

double alignOffset(VerticalAlignment a, double container, double child)
{
    switch (a) {
    case VerticalAlignment::top:
    case VerticalAlignment::firstTextBaseline:
        return 0;
    case VerticalAlignment::bottom:
    case VerticalAlignment::lastTextBaseline:
        return container - child;
    case VerticalAlignment::center:
        break;
    }
    return (container - child) / 2;
}

Point aligned(const Rect& container, Size child, Alignment a, bool rtl)
{
    return {container.minX() + alignOffset(a.horizontal, container.width(), child.width, rtl),
        container.minY() + alignOffset(a.vertical, container.height(), child.height)};
}

std::optional<double> shrink(std::optional<double> v, double by)
{
    if (!v) {
        return v;
    }
    return std::max(0.0, *v - by);
}

// The axis of the nearest line stack a spacer or divider sits in, through wrappers.
// A scroll view offers its content what is left of its size, less the content margins, on the axes
// it does not scroll along; along them the content takes what it needs.
ProposedSize scrollContentProposal(AxisSet axes, const ProposedSize& p, const EdgeInsets& margins)
{
    return {axes.horizontal ? std::nullopt : shrink(p.width, margins.leading + margins.trailing),
        axes.vertical ? std::nullopt : shrink(p.height, margins.top + margins.bottom)};
}

Size withMargins(Size content, const EdgeInsets& margins)
{
    return {content.width + margins.leading + margins.trailing, content.height + margins.top + margins.bottom};
}

std::optional<bool> enclosingStackIsVertical(const Element& e)
{
    for (const Element* p = e.parent; p; p = p->parent) {
        switch (p->kind()) {
        case ViewKind::stack: {
            auto axis = p->node->as<StackPayload>().axis;
            if (axis == StackAxis::depth) {
                return std::nullopt;
            }
            return axis == StackAxis::vertical;
        }
        case ViewKind::modified:
        case ViewKind::component:
        case ViewKind::anyView:
        case ViewKind::group:
        case ViewKind::section:
            continue;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

TextLayoutRequest textRequest(const Element& e, const ProposedSize& p)
{
    TextLayoutRequest r;
    const auto& payload = e.node->as<TextPayload>();
    const auto& runs = payload.runs;
    const auto& env = e.environment;
    // Text styles follow the reader's text size.
    auto category = env.get<SizeCategoryKey>();
    r.font = dynamicFont(payload.font ? *payload.font : env.get<FontKey>(), category);
    if (category != ContentSizeCategory::large) {
        r.runs = runs;
        changeAttributes(r.runs, [&](TextAttributes& a) {
            if (a.font) {
                a.font = dynamicFont(*a.font, category);
            }
        });
    } else {
        // The layout shares the description's runs (and keeps it) rather than copying them.
        r.sharedRuns = std::shared_ptr<const std::vector<TextRun>>(e.node, &runs);
    }
    r.lineLimit = env.get<LineLimitKey>();
    r.alignment = env.get<MultilineTextAlignmentKey>();
    r.lineSpacing = env.get<LineSpacingKey>();
    r.minimumScaleFactor = env.get<MinimumScaleFactorKey>();
    r.truncation = env.get<TruncationModeKey>();
    r.rightToLeft = env.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
    r.width = p.width;
    r.height = p.height;
    // Offered no width, a text that may wrap takes the width of its widest word: the least it
    // needs to break no word, which a stack never offers it less of; past it, it wraps between
    // words. (A text of one line is cut short instead.)
    if (r.width && *r.width <= 0 && r.lineLimit.value_or(0) != 1) {
        TextLayoutRequest free = r;
        free.width.reset();
        free.height.reset();
        r.width = TextLayout::make(free)->widestWordWidth();
    }
    return r;
}

// Entries offered another length across the axis than when they were measured
// have lengths that no longer hold.
void measureAcross(LazyState& state, std::optional<double> across)
{
    if (!state.measuredOnce || state.measuredAcross != across) {
        state.lengths.assign(state.items.size(), std::numeric_limits<double>::quiet_NaN());
        state.measuredAcross = across;
        state.measuredOnce = true;
    }
}

struct FlexibleResult {
    ProposedSize childProposal;
    Size size;
};

void flexibleAxis(std::optional<double> proposed, std::optional<double> minV, std::optional<double> idealV,
    std::optional<double> maxV, std::optional<double>& childProposal)
{
    if (proposed) {
        double v = *proposed;
        if (minV) {
            v = std::max(v, *minV);
        }
        if (maxV) {
            v = std::min(v, *maxV);
        }
        childProposal = v;
    } else {
        childProposal = idealV;
    }
}

double flexibleResult(double child, std::optional<double> proposed, std::optional<double> minV,
    std::optional<double> idealV, std::optional<double> maxV)
{
    if (!proposed && idealV) {
        double v = *idealV;
        if (minV) {
            v = std::max(v, *minV);
        }
        if (maxV) {
            v = std::min(v, *maxV);
        }
        return v;
    }
    double offered = proposed.value_or(child);
    double v = child;
    if (minV) {
        v = std::max(*minV, std::min(v, offered));
    }
    if (maxV) {
        v = std::min(*maxV, std::max(v, offered));
    }
    return v;
}

// The children of a custom-layout container as its layout object sees them.
class ElementSubviews final : public detail::SubviewAccess {
public:
    ElementSubviews(LayoutEngine& engine, std::vector<Element*> elements, bool placing)
        : engine_(engine)
        , elements_(std::move(elements))
        , placing_(placing)
    {
    }
    Size measure(std::size_t index, const ProposedSize& proposal) override
    {
        return index < elements_.size() ? engine_.sizeThatFits(*elements_[index], proposal) : Size{};
    }
    void place(std::size_t index, Point topLeading, const ProposedSize& proposal) override
    {
        if (placing_ && index < elements_.size()) {
            engine_.place(*elements_[index], topLeading, proposal);
        }
    }

private:
    LayoutEngine& engine_;
    std::vector<Element*> elements_;
    bool placing_;
};

// Measures a custom-layout container, or places its children into `placeIn` when given.
Size runCustomLayout(LayoutEngine& engine, Element& e, const ProposedSize& p, const Rect* placeIn)
{
    const auto& layout = e.node->as<CustomLayoutPayload>().layout;
    if (!layout) {
        return {};
    }
    std::vector<Element*> elements;
    for (const auto& child : LayoutEngine::layoutChildren(e)) {
        elements.push_back(child.element);
    }
    const std::size_t count = elements.size();
    ElementSubviews access(engine, std::move(elements), placeIn != nullptr);
    LayoutSubviews subviews;
    for (std::size_t i = 0; i < count; ++i) {
        subviews.emplace_back(access, i);
    }
    if (placeIn) {
        layout->placeSubviews(*placeIn, p, subviews);
        return placeIn->size;
    }
    return layout->sizeThatFits(p, subviews);
}

// A picture an image view waited for is in the cache. Decoded at the size its file announced, the
// view keeps the size and frame it has and is only drawn again; otherwise it and its ancestors are
// measured again.
void pictureArrived(const std::weak_ptr<detail::ElementToken>& token)
{
    auto t = token.lock();
    if (!t || !t->element || !t->reconciler) {
        return;
    }
    Element& element = *t->element;
    element.imagePending = false;
    if (const Size* announced = element.announcedImageSize(); announced && element.kind() == ViewKind::image) {
        auto picture = ImageLoader::request(element.node->as<ImagePayload>().source, {});
        if (picture && !picture->error() && picture->size() == *announced) {
            element.setImage(std::move(picture));
            t->reconciler->redraw(element);
            return;
        }
    }
    t->reconciler->relayout(element);
}

} // namespace

LayoutEngine::LayoutEngine(Reconciler& reconciler)
    : reconciler_(reconciler)
{
}

Size LayoutEngine::containerSize() const
{
    return containers_.empty() ? windowSize_ : containers_.back();
}

void LayoutEngine::layout(Element& root, Size windowSize)
{
    // A new window size may change what container-relative sizes see: everything is placed again.
    placeAll_ = windowSize_ != windowSize;
    windowSize_ = windowSize;
    ++layoutPass_;
    containers_.clear();
    ProposedSize proposal = ProposedSize::of(windowSize);
    Size size = sizeThatFits(root, proposal);
    // A root smaller than the window sits in its middle.
    Point origin{(windowSize.width - size.width) / 2, (windowSize.height - size.height) / 2};
    if (!std::isfinite(origin.x)) {
        origin.x = 0;
    }
    if (!std::isfinite(origin.y)) {
        origin.y = 0;
    }
    place(root, origin, proposal);
}

Size LayoutEngine::sizeThatFits(Element& element, const ProposedSize& offered)
{
    // Lengths that come from content data may be NaN or negative: a NaN offer
    // asks for the ideal size, a negative one for the minimum. (A NaN would
    // also never match the cache and make layout exponential.)
    auto sane = [](std::optional<double> length) -> std::optional<double> {
        if (!length || std::isnan(*length)) {
            return std::nullopt;
        }
        return std::max(0.0, *length);
    };
    const ProposedSize proposal{sane(offered.width), sane(offered.height)};
    const bool kept = !handsProposalOn(element);
    if (const Size* cached = kept ? element.layoutCache.find(proposal) : nullptr) {
        return *cached;
    }
    Size size = compute(element, proposal);
    auto saneResult = [](double length) { return std::isnan(length) || length < 0 ? 0.0 : length; };
    size = {saneResult(size.width), saneResult(size.height)};
    if (kept) {
        element.layoutCache.add(proposal, size, cacheCapacity);
    }
    return size;
}

std::vector<LayoutEngine::ChildRef> LayoutEngine::layoutChildren(Element& container)
{
    std::vector<ChildRef> out;
    out.reserve(container.children.size());
    if (container.lazy()) {
        // The built entries; groups and sections joined the container when it was built.
        const LazyState& state = *container.lazy();
        for (std::size_t k = 0; k < container.children.size(); ++k) {
            const LazyItem& item = state.items[state.built[k]];
            auto role = item.role == LazyItem::Role::header ? ChildRef::Role::header
                : item.role == LazyItem::Role::footer       ? ChildRef::Role::footer
                                                            : ChildRef::Role::plain;
            out.push_back({container.children[k].get(), role, item.section});
        }
        return out;
    }
    int sections = 0;
    auto add = [&](auto& self, Element* child) -> void {
        Element* inner = unwrap(child);
        if (!inner) {
            return;
        }
        switch (inner->kind()) {
        case ViewKind::empty:
            return;
        case ViewKind::group:
            for (auto& c : inner->children) {
                self(self, c.get());
            }
            return;
        case ViewKind::section: {
            int section = sections++;
            if (inner->children.size() >= 2) {
                if (unwrap(inner->children[0].get())->kind() != ViewKind::empty) {
                    out.push_back({inner->children[0].get(), ChildRef::Role::header, section});
                }
                for (std::size_t i = 2; i < inner->children.size(); ++i) {
                    std::size_t before = out.size();
                    self(self, inner->children[i].get());
                    for (std::size_t j = before; j < out.size(); ++j) {
                        out[j].section = section;
                    }
                }
                if (unwrap(inner->children[1].get())->kind() != ViewKind::empty) {
                    out.push_back({inner->children[1].get(), ChildRef::Role::footer, section});
                }
            }
            return;
        }
        default:
            out.push_back({child, ChildRef::Role::plain, -1});
        }
    };
    for (auto& child : container.children) {
        add(add, child.get());
    }
    return out;
}

double LayoutEngine::layoutPriority(const Element& element)
{
    const Element* e = &element;
    while (e && !e->children.empty()) {
        if (auto p = e->modifierAs<LayoutPriorityModifier>()) {
            return p->value;
        }
        if (e->kind() != ViewKind::modified && e->kind() != ViewKind::component && e->kind() != ViewKind::anyView) {
            break;
        }
        e = e->children[0].get();
    }
    return 0;
}

double LayoutEngine::zIndex(const Element& element)
{
    const Element* e = &element;
    while (e && !e->children.empty()) {
        if (auto z = e->modifierAs<ZIndexModifier>()) {
            return z->value;
        }
        if (e->kind() != ViewKind::modified && e->kind() != ViewKind::component && e->kind() != ViewKind::anyView) {
            break;
        }
        e = e->children[0].get();
    }
    return 0;
}

Size LayoutEngine::compute(Element& e, const ProposedSize& p)
{
    switch (e.kind()) {
    case ViewKind::empty:
        return {};
    case ViewKind::fill:
    case ViewKind::shape:
    case ViewKind::canvas:
        return p.replacingUnspecified();
    case ViewKind::nativeHost:
        return p.replacingUnspecified(e.node->as<NativeHostPayload>().idealSize.value_or(Size{10, 10}));
    case ViewKind::text:
        return TextLayout::make(textRequest(e, p))->size();
    case ViewKind::image:
        return imageSize(e, p);
    case ViewKind::spacer: {
        double minLength = e.node->as<SpacerPayload>().minLength.value_or(defaultSpacerLength);
        auto vertical = enclosingStackIsVertical(e);
        auto axisLength = [&](std::optional<double> v) { return std::max(minLength, v.value_or(minLength)); };
        if (!vertical) {
            return {axisLength(p.width), axisLength(p.height)};
        }
        return *vertical ? Size{0, axisLength(p.height)} : Size{axisLength(p.width), 0};
    }
    case ViewKind::divider: {
        auto vertical = enclosingStackIsVertical(e);
        if (vertical && !*vertical) {
            return {1, p.height.value_or(10)};
        }
        return {p.width.value_or(10), 1};
    }
    case ViewKind::stack: {
        if (e.lazy()) {
            return lazyStack(e, p, nullptr);
        }
        const auto& s = e.node->as<StackPayload>();
        auto children = layoutChildren(e);
        if (s.axis == StackAxis::depth) {
            Size size;
            for (auto& c : children) {
                Size cs = sizeThatFits(*c.element, p);
                size.width = std::max(size.width, cs.width);
                size.height = std::max(size.height, cs.height);
            }
            return size;
        }
        return stack(e, children, s.axis == StackAxis::vertical, s.spacing.value_or(defaultSpacing), s.alignment, p)
            .size;
    }
    case ViewKind::group:
    case ViewKind::section:
        // Outside a container its children stack vertically.
        return stack(e, layoutChildren(e), true, defaultSpacing, Alignment::center(), p).size;
    case ViewKind::geometryReader:
        return p.replacingUnspecified();
    case ViewKind::scrollView: {
        const auto& s = e.node->as<ScrollViewPayload>();
        if (e.children.empty()) {
            return p.replacingUnspecified({0, 0});
        }
        const auto margins = e.environment.get<ScrollContentMarginsKey>();
        containers_.push_back(p.replacingUnspecified(windowSize_));
        Size content = withMargins(sizeThatFits(*e.children[0], scrollContentProposal(s.axes, p, margins)), margins);
        containers_.pop_back();
        return {p.width.value_or(content.width), p.height.value_or(content.height)};
    }
    case ViewKind::grid:
        return grid(e, p, nullptr);
    case ViewKind::viewThatFits: {
        int chosen = chooseThatFits(e, p);
        if (chosen < 0) {
            return {};
        }
        return sizeThatFits(*e.children[static_cast<std::size_t>(chosen)], p);
    }
    case ViewKind::anyView:
    case ViewKind::component:
        return e.children.empty() ? Size{} : sizeThatFits(*e.children[0], p);
    case ViewKind::modified:
        return computeModified(e, p);
    case ViewKind::customLayout:
        return runCustomLayout(*this, e, p, nullptr);
    }
    return {};
}

Size LayoutEngine::imageSize(Element& e, const ProposedSize& p)
{
    const auto& payload = e.node->as<ImagePayload>();
    if (!e.image() && !e.imagePending && payload.source.kind != ImageSource::Kind::placeholder) {
        // Decoding happens off the main queue; until the picture is there the image takes the
        // size its file's header announced, or the size its frame gives it.
        std::shared_ptr<const Size> announced;
        auto picture = ImageLoader::request(
            payload.source, [token = reconciler_.tokenFor(e)] { pictureArrived(token); }, &announced);
        e.imagePending = !picture;
        if (picture) {
            e.setImage(std::move(picture));
        } else {
            e.setAnnouncedImageSize(std::move(announced));
        }
    }
    Size natural;
    if (payload.source.kind == ImageSource::Kind::symbol) {
        // Symbols take the size of the surrounding text, scaled by the image scale.
        double height = std::ceil(dynamicFont(e.environment.get<FontKey>(), e.environment.get<SizeCategoryKey>()).size
            * symbolScale(e.environment.get<ImageScaleKey>()));
        double aspect = e.image() && !e.image()->error() && e.image()->size().height > 0
            ? e.image()->size().width / e.image()->size().height
            : 1;
        natural = {std::ceil(height * aspect), height};
    } else if (payload.source.kind == ImageSource::Kind::placeholder) {
        natural = payload.source.placeholderSize;
    } else if (e.image() && !e.image()->error()) {
        double scale = payload.scale > 0 ? payload.scale : 1;
        natural = {e.image()->size().width / scale, e.image()->size().height / scale};
    } else if (const Size* announced = e.announcedImageSize()) {
        double scale = payload.scale > 0 ? payload.scale : 1;
        natural = {announced->width / scale, announced->height / scale};
    }
    if (payload.resizable) {
        return p.replacingUnspecified(natural);
    }
    return natural;
}

int LayoutEngine::chooseThatFits(Element& e, const ProposedSize& p)
{
    if (e.children.empty()) {
        return -1;
    }
    AxisSet axes = e.node->as<ViewThatFitsPayload>().axes;
    ProposedSize ideal{axes.horizontal ? std::nullopt : p.width, axes.vertical ? std::nullopt : p.height};
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        Size s = sizeThatFits(*e.children[i], ideal);
        bool fitsWidth = !axes.horizontal || !p.width || s.width <= *p.width + 0.01;
        bool fitsHeight = !axes.vertical || !p.height || s.height <= *p.height + 0.01;
        if (fitsWidth && fitsHeight) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(e.children.size()) - 1;
}

LayoutEngine::StackResult LayoutEngine::stack(Element& e, const std::vector<ChildRef>& children, bool vertical,
    double spacing, const Alignment& alignment, const ProposedSize& p)
{
    (void)e;
    StackResult r;
    std::size_t n = children.size();
    r.sizes.resize(n);
    r.proposals.resize(n);
    r.crossOffsets.resize(n);
    if (n == 0) {
        return r;
    }
    std::optional<double> offeredAlong = along(p, vertical);
    std::optional<double> cross = across(p, vertical);
    double totalSpacing = spacing * static_cast<double>(n - 1);

    if (!offeredAlong) {
        for (std::size_t i = 0; i < n; ++i) {
            r.proposals[i] = make(std::nullopt, cross, vertical);
            r.sizes[i] = sizeThatFits(*children[i].element, r.proposals[i]);
        }
    } else {
        // Least flexible children first, highest layout priority first: each is offered an equal share
        // of what is left, after the minimum sizes of lower-priority children are set aside, but never
        // less than its own minimum (the length it takes when offered none). A child that cannot
        // shrink so lays itself out at the length it takes anyway, and what it takes counts before
        // the more flexible children share the rest.
        std::vector<double> minimum(n), flexibility(n), priority(n);
        std::vector<bool> spacer(n);
        for (std::size_t i = 0; i < n; ++i) {
            Element& c = *children[i].element;
            double lo = along(sizeThatFits(c, make(0.0, cross, vertical)), vertical);
            double hi = along(sizeThatFits(c, make(infinity, cross, vertical)), vertical);
            minimum[i] = lo;
            flexibility[i] = hi - lo;
            priority[i] = layoutPriority(c);
            spacer[i] = isSpacer(c);
        }
        std::vector<double> levels(priority);
        std::sort(levels.begin(), levels.end(), std::greater<>());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        double remaining = *offeredAlong - totalSpacing;
        for (double level : levels) {
            double reservedForLower = 0;
            std::vector<std::size_t> group;
            for (std::size_t i = 0; i < n; ++i) {
                if (priority[i] < level) {
                    reservedForLower += minimum[i];
                } else if (priority[i] == level) {
                    group.push_back(i);
                }
            }
            std::stable_sort(group.begin(), group.end(),
                [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
            double left = remaining - reservedForLower;
            // Spacers only fill: the content beside them shares what is left once the spacers'
            // minimum lengths are set aside, and the spacers take the rest. An equal share with
            // them would wrap a text short of a length that was there (a word broken inside).
            std::size_t count = group.size();
            std::size_t spacers = 0;
            double spacersMinimum = 0;
            for (std::size_t i : group) {
                if (spacer[i]) {
                    ++spacers;
                    spacersMinimum += minimum[i];
                }
            }
            double used = 0;
            for (std::size_t i : group) {
                double offered = left;
                std::size_t sharing = count;
                if (spacer[i]) {
                    spacersMinimum -= minimum[i];
                    --spacers;
                } else if (sharing > spacers) {
                    offered -= spacersMinimum;
                    sharing -= spacers;
                }
                double share = std::max({0.0, offered / static_cast<double>(sharing), minimum[i]});
                r.proposals[i] = make(share, cross, vertical);
                r.sizes[i] = sizeThatFits(*children[i].element, r.proposals[i]);
                double taken = along(r.sizes[i], vertical);
                left -= taken;
                used += taken;
                --count;
            }
            remaining -= used;
        }
    }

    double total = totalSpacing;
    for (const auto& s : r.sizes) {
        total += along(s, vertical);
    }
    double crossSize = 0;
    bool baselines = !vertical
        && (alignment.vertical == VerticalAlignment::firstTextBaseline
            || alignment.vertical == VerticalAlignment::lastTextBaseline);
    if (baselines) {
        bool first = alignment.vertical == VerticalAlignment::firstTextBaseline;
        double above = 0, below = 0;
        std::vector<double> b(n);
        for (std::size_t i = 0; i < n; ++i) {
            b[i] = baseline(*children[i].element, r.proposals[i], first);
            above = std::max(above, b[i]);
            below = std::max(below, r.sizes[i].height - b[i]);
        }
        crossSize = above + below;
        for (std::size_t i = 0; i < n; ++i) {
            r.crossOffsets[i] = above - b[i];
        }
    } else {
        for (const auto& s : r.sizes) {
            crossSize = std::max(crossSize, across(s, vertical));
        }
    }
    r.size = makeSize(total, crossSize, vertical);
    return r;
}

void LayoutEngine::placeStack(Element& e, const Rect& frame, const ProposedSize& p)
{
    const auto& s = e.node->as<StackPayload>();
    auto children = layoutChildren(e);
    bool rtl = isRightToLeft(e);
    if (s.axis == StackAxis::depth) {
        for (auto& c : children) {
            Size cs = sizeThatFits(*c.element, p);
            place(*c.element, aligned(frame, cs, s.alignment, rtl), p);
        }
        return;
    }
    bool vertical = s.axis == StackAxis::vertical;
    double spacing = s.spacing.value_or(defaultSpacing);
    if (e.lazy()) {
        lazyStack(e, p, &frame);
        children = layoutChildren(e);
    }
    StackResult r = e.lazy() ? StackResult{} : stack(e, children, vertical, spacing, s.alignment, p);
    bool baselines = !vertical
        && (s.alignment.vertical == VerticalAlignment::firstTextBaseline
            || s.alignment.vertical == VerticalAlignment::lastTextBaseline);
    double position = 0;
    for (std::size_t i = 0; i < r.sizes.size(); ++i) {
        Size cs = r.sizes[i];
        Point origin;
        if (vertical) {
            double x = alignOffset(s.alignment.horizontal, frame.width(), cs.width, rtl);
            origin = {frame.minX() + x, frame.minY() + position};
        } else {
            double y = baselines ? r.crossOffsets[i] : alignOffset(s.alignment.vertical, frame.height(), cs.height);
            double x = rtl ? frame.width() - position - cs.width : position;
            origin = {frame.minX() + x, frame.minY() + y};
        }
        place(*children[i].element, origin, r.proposals[i]);
        position += along(cs, vertical) + spacing;
    }

    // Pinned section headers and footers stay at the visible edge of the enclosing scroll view.
    if (!s.lazy || !(s.pinned.sectionHeaders || s.pinned.sectionFooters)) {
        return;
    }
    const Element* scroll = e.parent;
    while (scroll && scroll->kind() != ViewKind::scrollView) {
        scroll = scroll->parent;
    }
    if (!scroll) {
        return;
    }
    Rect visible = scroll->frame;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& c = children[i];
        if (c.section < 0 || c.role == ChildRef::Role::plain) {
            continue;
        }
        bool header = c.role == ChildRef::Role::header;
        if ((header && !s.pinned.sectionHeaders) || (!header && !s.pinned.sectionFooters)) {
            continue;
        }
        Rect sectionRect = c.element->frame;
        for (const auto& other : children) {
            if (other.section == c.section) {
                sectionRect = sectionRect.unionWith(other.element->frame);
            }
        }
        Rect f = c.element->frame;
        double start = vertical ? f.minY() : f.minX();
        double length = vertical ? f.height() : f.width();
        double visibleStart = vertical ? visible.minY() : visible.minX();
        double visibleEnd = vertical ? visible.maxY() : visible.maxX();
        double sectionStart = vertical ? sectionRect.minY() : sectionRect.minX();
        double sectionEnd = vertical ? sectionRect.maxY() : sectionRect.maxX();
        double target = start;
        if (header && start < visibleStart) {
            target = std::min(visibleStart, sectionEnd - length);
        } else if (!header && start + length > visibleEnd) {
            target = std::max(visibleEnd - length, sectionStart);
        }
        if (target != start) {
            double delta = target - start;
            Point origin = vertical ? Point{f.minX(), f.minY() + delta} : Point{f.minX() + delta, f.minY()};
            place(*c.element, origin, c.element->placedProposal());
            c.element->pinned = true;
        } else {
            c.element->pinned = false;
        }
    }
}

Size LayoutEngine::grid(Element& e, const ProposedSize& p, const Rect* placeIn)
{
    const auto& g = e.node->as<GridPayload>();
    bool vertical = g.axis == Axis::vertical; // columns across the width, rows grow downwards
    double lineSpacing = g.spacing.value_or(defaultSpacing);
    std::optional<double> available = across(p, vertical);

    // Resolve the tracks (columns of a vertical grid, rows of a horizontal one).
    struct Track {
        double size;
        double spacingAfter;
        std::optional<Alignment> alignment;
    };
    std::vector<Track> tracks;
    double fixedTotal = 0, spacingTotal = 0;
    std::size_t flexibleCount = 0;
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        const auto& item = g.items[i];
        if (item.kind == GridItem::Kind::fixed) {
            fixedTotal += item.minimum;
        } else {
            ++flexibleCount;
        }
        if (i + 1 < g.items.size()) {
            spacingTotal += item.spacing.value_or(defaultSpacing);
        }
    }
    double remaining = available && std::isfinite(*available) ? *available - fixedTotal - spacingTotal : -1;
    // Flexible items share what is left equally within their bounds; the excess of a clamped item goes to the others.
    std::vector<double> shares(g.items.size(), 0);
    if (flexibleCount > 0) {
        std::vector<bool> settled(g.items.size(), false);
        double left = remaining;
        std::size_t open = flexibleCount;
        for (int pass = 0; pass < 3 && open > 0; ++pass) {
            double share = left >= 0 ? left / static_cast<double>(open) : -1;
            bool changed = false;
            for (std::size_t i = 0; i < g.items.size(); ++i) {
                const auto& item = g.items[i];
                if (item.kind == GridItem::Kind::fixed || settled[i]) {
                    continue;
                }
                double v = share < 0 ? item.minimum : share;
                double clamped = item.kind == GridItem::Kind::adaptive
                    ? std::max(v, item.minimum)
                    : std::clamp(v, item.minimum, std::max(item.minimum, item.maximum));
                shares[i] = clamped;
                if (clamped != v && share >= 0) {
                    settled[i] = true;
                    left -= clamped;
                    --open;
                    changed = true;
                }
            }
            if (!changed) {
                break;
            }
        }
    }
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        const auto& item = g.items[i];
        double after = i + 1 < g.items.size() ? item.spacing.value_or(defaultSpacing) : 0;
        if (item.kind == GridItem::Kind::fixed) {
            tracks.push_back({item.minimum, after, item.alignment});
        } else if (item.kind == GridItem::Kind::flexible) {
            tracks.push_back({shares[i], after, item.alignment});
        } else {
            // As many tracks of at least the minimum as fit in the share.
            // Content data may ask for absurd columns: at least 1 point wide, no
            // negative spacing, and never more columns than there are children.
            double inner = std::max(0.0, finiteOr(item.spacing.value_or(defaultSpacing), 0.0));
            double share = shares[i];
            double minimum = std::max(1.0, finiteOr(item.minimum, 1.0));
            double fitting = std::floor((share + inner) / (minimum + inner));
            double cap = std::max<double>(1.0, static_cast<double>(e.lazy()->items.size()));
            int count = static_cast<int>(std::clamp(std::isnan(fitting) ? 1.0 : fitting, 1.0, std::min(cap, 1000.0)));
            double size = std::min(item.maximum, (share - inner * (count - 1)) / count);
            for (int k = 0; k < count; ++k) {
                tracks.push_back({size, k + 1 < count ? inner : after, item.alignment});
            }
        }
    }
    if (tracks.empty()) {
        tracks.push_back({available && std::isfinite(*available) ? *available : 10, 0, std::nullopt});
    }
    double acrossTotal = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        acrossTotal += tracks[i].size + (i + 1 < tracks.size() ? tracks[i].spacingAfter : 0);
    }

    // Lines: a section header or footer takes a whole line, cells fill the tracks in order.
    LazyState& state = *e.lazy();
    const auto& items = state.items;
    measureAcross(state, acrossTotal);
    std::vector<LazyLine> lines;
    std::vector<std::size_t> column(items.size(), 0);
    for (std::size_t i = 0; i < items.size();) {
        if (items[i].role != LazyItem::Role::plain) {
            lines.push_back({i, 1});
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < items.size() && end - i < tracks.size() && items[end].role == LazyItem::Role::plain) {
            column[end] = end - i;
            ++end;
        }
        lines.push_back({i, end - i});
        i = end;
    }
    auto proposalFor = [&](std::size_t i) {
        return items[i].role == LazyItem::Role::plain ? make(std::nullopt, tracks[column[i]].size, vertical)
                                                      : make(std::nullopt, acrossTotal, vertical);
    };
    LazyPass pass = lazyLines(e, lines, lineSpacing, vertical, placeIn,
        [&](std::size_t i) { return along(sizeThatFits(reconciler_.buildLazyItem(e, i), proposalFor(i)), vertical); });
    if (placeIn) {
        finishLazyPlacement(e, pass, along(placeIn->size, vertical), vertical);
        std::vector<double> trackStarts(tracks.size(), 0);
        for (std::size_t t = 1; t < tracks.size(); ++t) {
            trackStarts[t] = trackStarts[t - 1] + tracks[t - 1].size + tracks[t - 1].spacingAfter;
        }
        bool rtl = isRightToLeft(e);
        for (std::size_t k = 0; k < e.children.size(); ++k) {
            Element& child = *e.children[k];
            std::size_t i = state.built[k];
            std::size_t line = pass.lineOf[i];
            double position = pass.starts[line], lineSize = pass.lengths[line];
            ProposedSize cp = proposalFor(i);
            if (items[i].role != LazyItem::Role::plain) {
                Point origin = vertical ? Point{placeIn->minX(), placeIn->minY() + position}
                                        : Point{placeIn->minX() + position, placeIn->minY()};
                place(child, origin, cp);
                continue;
            }
            const Track& t = tracks[column[i]];
            double trackStart = trackStarts[column[i]];
            Alignment a = t.alignment.value_or(g.alignment);
            Rect cell = vertical ? Rect{placeIn->minX() + (rtl ? acrossTotal - trackStart - t.size : trackStart),
                            placeIn->minY() + position, t.size, lineSize}
                                 : Rect{placeIn->minX() + position, placeIn->minY() + trackStart, lineSize, t.size};
            if (vertical) {
                a.vertical = VerticalAlignment::center;
            } else {
                a.horizontal = HorizontalAlignment::center;
            }
            place(child, aligned(cell, sizeThatFits(child, cp), a, rtl), cp);
        }
    }
    return makeSize(pass.total, acrossTotal, vertical);
}

Size LayoutEngine::lazyStack(Element& e, const ProposedSize& p, const Rect* placeIn)
{
    const auto& s = e.node->as<StackPayload>();
    bool vertical = s.axis == StackAxis::vertical;
    double spacing = s.spacing.value_or(defaultSpacing);
    LazyState& state = *e.lazy();
    // Entries are offered no length along the axis: each takes its ideal length.
    std::optional<double> cross = across(p, vertical);
    ProposedSize childProposal = make(std::nullopt, cross, vertical);
    measureAcross(state, cross);
    std::vector<LazyLine> lines(state.items.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = {i, 1};
    }
    LazyPass pass = lazyLines(e, lines, spacing, vertical, placeIn,
        [&](std::size_t i) { return along(sizeThatFits(reconciler_.buildLazyItem(e, i), childProposal), vertical); });
    if (placeIn) {
        finishLazyPlacement(e, pass, along(placeIn->size, vertical), vertical);
    }
    double crossSize = 0;
    for (auto& child : e.children) {
        crossSize = std::max(crossSize, across(sizeThatFits(*child, childProposal), vertical));
    }
    if (placeIn) {
        bool rtl = isRightToLeft(e);
        for (std::size_t k = 0; k < e.children.size(); ++k) {
            Element& child = *e.children[k];
            Size cs = sizeThatFits(child, childProposal);
            double start = pass.starts[pass.lineOf[state.built[k]]];
            Point origin;
            if (vertical) {
                double x = alignOffset(s.alignment.horizontal, placeIn->width(), cs.width, rtl);
                origin = {placeIn->minX() + x, placeIn->minY() + start};
            } else {
                double y = alignOffset(s.alignment.vertical, placeIn->height(), cs.height);
                origin = {placeIn->minX() + (rtl ? placeIn->width() - start - cs.width : start), placeIn->minY() + y};
            }
            place(child, origin, childProposal);
        }
    }
    return makeSize(pass.total, crossSize, vertical);
}

LayoutEngine::LazyPass LayoutEngine::lazyLines(Element& e, const std::vector<LazyLine>& lines, double spacing,
    bool vertical, const Rect* placeIn, const std::function<double(std::size_t)>& measure)
{
    LazyState& state = *e.lazy();
    LazyPass pass;
    const std::size_t count = lines.size();
    // Spacing comes from content data; a NaN would make every line "near".
    spacing = finiteOr(spacing, 0.0);
    pass.lineOf.assign(state.items.size(), 0);
    for (std::size_t l = 0; l < count; ++l) {
        for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
            pass.lineOf[i] = l;
        }
    }

    // What the window shows of the container, along its axis from its start:
    // the visible part of the enclosing scroll view, or of the window. Before
    // the first placement, the start of the container as long as the viewport.
    bool reversed = !vertical && isRightToLeft(e);
    if (placeIn) {
        Rect visible{{0, 0}, windowSize_};
        for (const Element* a = e.parent; a; a = a->parent) {
            if (a->kind() == ViewKind::scrollView) {
                const AxisSet& axes = a->node->as<ScrollViewPayload>().axes;
                if (vertical ? axes.vertical : axes.horizontal) {
                    visible = visible.intersection(a->frame);
                    break;
                }
            }
        }
        double lo = vertical ? visible.minY() - placeIn->minY()
            : reversed       ? placeIn->maxX() - visible.maxX()
                             : visible.minX() - placeIn->minX();
        double length = std::max(0.0, vertical ? visible.height() : visible.width());
        state.visible = std::pair{lo, lo + length};
    }
    pass.visible = state.visible.value_or(std::pair{0.0, along(containerSize(), vertical)});
    double margin = std::max(100.0, (pass.visible.second - pass.visible.first) / 2);
    const std::pair<double, double> wanted{pass.visible.first - margin, pass.visible.second + margin};

    auto known = [&](std::size_t l) {
        double best = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
            if (!std::isnan(state.lengths[i])) {
                best = std::isnan(best) ? state.lengths[i] : std::max(best, state.lengths[i]);
            }
        }
        return best;
    };
    std::vector<char> measured(count, 0);
    auto measureLine = [&](std::size_t l) {
        measured[l] = 1;
        for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
            double length = measure(i);
            state.lengths[i] = std::isfinite(length) ? std::max(0.0, length) : 0.0;
        }
    };
    auto layoutLines = [&] {
        // Lines never measured are as long as the average of those that were.
        double sum = 0;
        std::size_t knownCount = 0;
        for (std::size_t l = 0; l < count; ++l) {
            if (double k = known(l); !std::isnan(k)) {
                sum += k;
                ++knownCount;
            }
        }
        double estimate = knownCount ? sum / static_cast<double>(knownCount) : 0;
        pass.starts.resize(count);
        pass.lengths.resize(count);
        double at = 0;
        for (std::size_t l = 0; l < count; ++l) {
            double k = known(l);
            pass.lengths[l] = std::isnan(k) ? estimate : k;
            pass.starts[l] = at;
            at += pass.lengths[l] + spacing;
        }
        pass.total = count ? at - spacing : 0;
    };
    if (count > 0 && std::isnan(known(0))) {
        // Something to estimate the others from.
        measureLine(0);
        measured[0] = 0;
    }
    // Measuring corrects the estimates, which moves lines into or out of the wanted part: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        layoutLines();
        bool changed = false;
        for (std::size_t l = 0; l < count; ++l) {
            if (pass.starts[l] > wanted.second) {
                break;
            }
            if (measured[l] || pass.starts[l] + pass.lengths[l] < wanted.first) {
                continue;
            }
            double before = pass.lengths[l];
            measureLine(l);
            changed = changed || known(l) != before;
        }
        if (!changed) {
            break;
        }
    }
    layoutLines();

    // Pinned headers and footers stay built while any of their section is.
    const auto& stackOrGrid
        = e.node->kind == ViewKind::stack ? e.node->as<StackPayload>().pinned : e.node->as<GridPayload>().pinned;
    if (stackOrGrid.sectionHeaders || stackOrGrid.sectionFooters) {
        std::vector<char> touched;
        for (std::size_t l = 0; l < count; ++l) {
            if (measured[l]) {
                for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
                    int section = state.items[i].section;
                    if (section >= 0) {
                        touched.resize(std::max(touched.size(), static_cast<std::size_t>(section) + 1), 0);
                        touched[static_cast<std::size_t>(section)] = 1;
                    }
                }
            }
        }
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            const LazyItem& item = state.items[i];
            bool pinnable = (item.role == LazyItem::Role::header && stackOrGrid.sectionHeaders)
                || (item.role == LazyItem::Role::footer && stackOrGrid.sectionFooters);
            if (pinnable && item.section >= 0 && static_cast<std::size_t>(item.section) < touched.size()
                && touched[static_cast<std::size_t>(item.section)] && !measured[pass.lineOf[i]]) {
                measureLine(pass.lineOf[i]);
            }
        }
        layoutLines();
    }
    pass.keep.assign(measured.begin(), measured.end());
    state.starts.resize(state.items.size());
    state.extents.resize(state.items.size());
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        state.starts[i] = pass.starts[pass.lineOf[i]];
        state.extents[i] = pass.lengths[pass.lineOf[i]];
    }
    return pass;
}

void LayoutEngine::finishLazyPlacement(Element& e, const LazyPass& pass, double placedLength, bool vertical)
{
    (void)vertical;
    LazyState& state = *e.lazy();
    // Entries built while they stay near are kept; those far away go.
    double keepMargin = std::max(200.0, pass.visible.second - pass.visible.first);
    for (std::size_t k = e.children.size(); k-- > 0;) {
        std::size_t line = pass.lineOf[state.built[k]];
        double start = pass.starts[line], end = start + pass.lengths[line];
        bool near = end >= pass.visible.first - keepMargin && start <= pass.visible.second + keepMargin;
        if (!near && !pass.keep[line]) {
            reconciler_.discardLazyItem(e, k);
        }
    }
    // Entries in view are on show: they appear as they come into view and disappear as they leave it.
    for (std::size_t k = 0; k < e.children.size(); ++k) {
        Element& child = *e.children[k];
        std::size_t line = pass.lineOf[state.built[k]];
        double start = pass.starts[line], end = start + pass.lengths[line];
        child.inView = end > pass.visible.first && start < pass.visible.second;
        reconciler_.setShown(child, e.shown && child.inView);
    }
    // Estimates were corrected while placing: the container's size changes, so
    // lay out again (once the sizes settle, this stops).
    if (std::abs(pass.total - placedLength) > 0.5) {
        reconciler_.relayout(e);
    }
}

ProposedSize LayoutEngine::aspectProposal(Element& content, const AspectRatioModifier& m, const ProposedSize& p)
{
    double ratio = 1;
    if (m.ratio && *m.ratio > 0) {
        ratio = *m.ratio;
    } else {
        Size ideal = sizeThatFits(content, ProposedSize::unspecified());
        ratio = ideal.height > 0 && ideal.width > 0 ? ideal.width / ideal.height : 1;
    }
    double w = p.width.value_or(infinity), h = p.height.value_or(infinity);
    Size target;
    if (std::isinf(w) && std::isinf(h)) {
        // Nothing to fit into: the content's ideal size brought to the ratio.
        Size ideal = sizeThatFits(content, ProposedSize::unspecified());
        target = ideal.width / std::max(ideal.height, 1e-9) > ratio ? Size{ideal.height * ratio, ideal.height}
                                                                    : Size{ideal.width, ideal.width / ratio};
    } else if (std::isinf(w)) {
        target = {h * ratio, h};
    } else if (std::isinf(h)) {
        target = {w, w / ratio};
    } else {
        bool wider = w / std::max(h, 1e-9) > ratio;
        bool fit = m.contentMode == ContentMode::fit;
        target = (wider == fit) ? Size{h * ratio, h} : Size{w, w / ratio};
    }
    return ProposedSize::of(target);
}

Size LayoutEngine::computeModified(Element& e, const ProposedSize& p)
{
    if (e.children.empty()) {
        return {};
    }
    Element& content = *e.children[0];
    const Modifier& modifier = *e.modifier();
    return modifier.visit([&](const auto& m) -> Size {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, FrameModifier>) {
            ProposedSize cp{m.width ? m.width : p.width, m.height ? m.height : p.height};
            Size cs = sizeThatFits(content, cp);
            return {m.width.value_or(cs.width), m.height.value_or(cs.height)};
        } else if constexpr (std::is_same_v<M, FlexibleFrameModifier>) {
            ProposedSize cp;
            flexibleAxis(p.width, m.minWidth, m.idealWidth, m.maxWidth, cp.width);
            flexibleAxis(p.height, m.minHeight, m.idealHeight, m.maxHeight, cp.height);
            Size cs = sizeThatFits(content, cp);
            return {flexibleResult(cs.width, p.width, m.minWidth, m.idealWidth, m.maxWidth),
                flexibleResult(cs.height, p.height, m.minHeight, m.idealHeight, m.maxHeight)};
        } else if constexpr (std::is_same_v<M, ContainerRelativeFrameModifier>) {
            Size container = containerSize();
            auto part = [&](double length) {
                int count = std::max(1, m.count);
                int span = std::clamp(m.span, 1, count);
                double unit = (length - m.spacing * (count - 1)) / count;
                return std::max(0.0, unit * span + m.spacing * (span - 1));
            };
            ProposedSize cp{m.axes.horizontal ? std::optional<double>(part(container.width)) : p.width,
                m.axes.vertical ? std::optional<double>(part(container.height)) : p.height};
            Size cs = sizeThatFits(content, cp);
            return {m.axes.horizontal ? *cp.width : cs.width, m.axes.vertical ? *cp.height : cs.height};
        } else if constexpr (std::is_same_v<M, PaddingModifier>) {
            const EdgeInsets& in = m.insets;
            double h = in.leading + in.trailing, v = in.top + in.bottom;
            Size cs = sizeThatFits(content, {shrink(p.width, h), shrink(p.height, v)});
            return {cs.width + h, cs.height + v};
        } else if constexpr (std::is_same_v<M, FixedSizeModifier>) {
            ProposedSize cp{m.horizontal ? std::nullopt : p.width, m.vertical ? std::nullopt : p.height};
            return sizeThatFits(content, cp);
        } else if constexpr (std::is_same_v<M, AspectRatioModifier>) {
            return sizeThatFits(content, aspectProposal(content, m, p));
        } else {
            // Modifiers that do not change the size: drawing, identity, events, environment
            // (handsProposalOn names the cases above).
            return sizeThatFits(content, p);
        }
    });
}

void LayoutEngine::place(Element& e, Point origin, const ProposedSize& p)
{
    Size size = sizeThatFits(e, p);
    Rect frame{origin, size};
    bool sameProposal = e.placedProposal() == p;
    if (e.placementCurrent && !e.subtreePlacementSensitive && !placeAll_ && sameProposal && e.frame == frame) {
        return; // nothing in it changed since it was placed there
    }
    e.placementCurrent = true;
    e.clearPreferenceCache();
    if (e.placedPass != layoutPass_) {
        if (e.placedPass != 0 && e.frame != frame && recording_ != MoveRecording::none
            && (recording_ == MoveRecording::all || e.motion())) {
            moved_.emplace_back(reconciler_.tokenFor(e), e.frame);
        }
        e.placedPass = layoutPass_;
    }
    e.frame = frame;
    e.setPlacedProposal(p);
    switch (e.kind()) {
    case ViewKind::text:
        // The layout is dropped whenever the text or its environment changes.
        if (!e.textLayout() || !sameProposal) {
            e.setTextLayout(TextLayout::make(textRequest(e, p)));
        }
        break;
    case ViewKind::stack:
        placeStack(e, frame, p);
        break;
    case ViewKind::group:
    case ViewKind::section: {
        auto children = layoutChildren(e);
        StackResult r = stack(e, children, true, defaultSpacing, Alignment::center(), p);
        double y = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            place(*children[i].element, {frame.minX() + (frame.width() - r.sizes[i].width) / 2, frame.minY() + y},
                r.proposals[i]);
            y += r.sizes[i].height + defaultSpacing;
        }
        break;
    }
    case ViewKind::geometryReader: {
        GeometryProxy proxy{size, frame, containerSize()};
        if (reconciler_.buildGeometryContent(e, proxy) && !e.children.empty()) {
            // New content: nothing measured for it yet.
        }
        if (!e.children.empty()) {
            place(*e.children[0], frame.origin, ProposedSize::of(size));
        }
        break;
    }
    case ViewKind::scrollView: {
        if (e.children.empty()) {
            break;
        }
        const auto& s = e.node->as<ScrollViewPayload>();
        const auto margins = e.environment.get<ScrollContentMarginsKey>();
        const auto contentProposal = scrollContentProposal(s.axes, p, margins);
        containers_.push_back(size);
        Size content = withMargins(sizeThatFits(*e.children[0], contentProposal), margins);
        e.scroll().contentSize = content;
        // Scrolling stops at the content's edges; an offset that is not a
        // number starts again from the top.
        e.scroll().contentOffset
            = {finiteOr(e.scroll().contentOffset.x, 0.0), finiteOr(e.scroll().contentOffset.y, 0.0)};
        e.scroll().contentOffset.x = s.axes.horizontal
            ? std::clamp(e.scroll().contentOffset.x, 0.0, std::max(0.0, content.width - size.width))
            : 0;
        e.scroll().contentOffset.y = s.axes.vertical
            ? std::clamp(e.scroll().contentOffset.y, 0.0, std::max(0.0, content.height - size.height))
            : 0;
        e.scroll().overscroll = {s.axes.horizontal ? finiteOr(e.scroll().overscroll.x, 0.0) : 0,
            s.axes.vertical ? finiteOr(e.scroll().overscroll.y, 0.0) : 0};
        Point contentOrigin{s.axes.horizontal ? frame.minX() - e.scroll().contentOffset.x - e.scroll().overscroll.x
                                              : frame.minX() + std::max(0.0, (size.width - content.width) / 2),
            s.axes.vertical ? frame.minY() - e.scroll().contentOffset.y - e.scroll().overscroll.y
                            : frame.minY() + std::max(0.0, (size.height - content.height) / 2)};
        const double leadingMargin = isRightToLeft(e) ? margins.trailing : margins.leading;
        place(*e.children[0], {contentOrigin.x + leadingMargin, contentOrigin.y + margins.top}, contentProposal);
        containers_.pop_back();
        break;
    }
    case ViewKind::grid:
        grid(e, p, &frame);
        break;
    case ViewKind::viewThatFits: {
        int previous = e.selection();
        e.setSelection(chooseThatFits(e, p));
        if (previous != e.selection()) {
            // Only the child shown appears; the one shown before disappears.
            if (previous >= 0 && static_cast<std::size_t>(previous) < e.children.size()) {
                reconciler_.setShown(*e.children[static_cast<std::size_t>(previous)], false);
            }
            if (e.selection() >= 0) {
                reconciler_.setShown(*e.children[static_cast<std::size_t>(e.selection())], e.shown);
            }
        }
        if (e.selection() >= 0) {
            Element& child = *e.children[static_cast<std::size_t>(e.selection())];
            Size cs = sizeThatFits(child, p);
            place(child, aligned(frame, cs, Alignment::center(), false), p);
        }
        break;
    }
    case ViewKind::anyView:
    case ViewKind::component:
        if (!e.children.empty()) {
            place(*e.children[0], origin, p);
        }
        break;
    case ViewKind::modified:
        placeModified(e, frame, p);
        break;
    case ViewKind::customLayout:
        runCustomLayout(*this, e, p, &frame);
        break;
    default:
        break;
    }
}

void LayoutEngine::placeModified(Element& e, const Rect& frame, const ProposedSize& p)
{
    if (e.children.empty()) {
        return;
    }
    Element& content = *e.children[0];
    bool rtl = isRightToLeft(e);
    const Modifier& modifier = *e.modifier();
    modifier.visit([&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, FrameModifier>) {
            ProposedSize cp{m.width ? m.width : p.width, m.height ? m.height : p.height};
            Size cs = sizeThatFits(content, cp);
            place(content, aligned(frame, cs, m.alignment, rtl), cp);
        } else if constexpr (std::is_same_v<M, FlexibleFrameModifier>) {
            ProposedSize cp;
            flexibleAxis(p.width, m.minWidth, m.idealWidth, m.maxWidth, cp.width);
            flexibleAxis(p.height, m.minHeight, m.idealHeight, m.maxHeight, cp.height);
            Size cs = sizeThatFits(content, cp);
            place(content, aligned(frame, cs, m.alignment, rtl), cp);
        } else if constexpr (std::is_same_v<M, ContainerRelativeFrameModifier>) {
            ProposedSize cp{m.axes.horizontal ? std::optional<double>(frame.width()) : p.width,
                m.axes.vertical ? std::optional<double>(frame.height()) : p.height};
            Size cs = sizeThatFits(content, cp);
            place(content, aligned(frame, cs, m.alignment, rtl), cp);
        } else if constexpr (std::is_same_v<M, PaddingModifier>) {
            const EdgeInsets& in = m.insets;
            double left = rtl ? in.trailing : in.leading;
            ProposedSize cp{shrink(p.width, in.leading + in.trailing), shrink(p.height, in.top + in.bottom)};
            place(content, {frame.minX() + left, frame.minY() + in.top}, cp);
        } else if constexpr (std::is_same_v<M, FixedSizeModifier>) {
            ProposedSize cp{m.horizontal ? std::nullopt : p.width, m.vertical ? std::nullopt : p.height};
            place(content, frame.origin, cp);
        } else if constexpr (std::is_same_v<M, AspectRatioModifier>) {
            place(content, frame.origin, aspectProposal(content, m, p));
        } else if constexpr (std::is_same_v<M, OffsetModifier>) {
            place(content, {frame.minX() + m.x, frame.minY() + m.y}, p);
        } else if constexpr (std::is_same_v<M, BackgroundModifier> || std::is_same_v<M, OverlayModifier>) {
            place(content, frame.origin, p);
            if (e.children.size() > 1) {
                ProposedSize sp = ProposedSize::of(frame.size);
                Element& secondary = *e.children[1];
                Size ss = sizeThatFits(secondary, sp);
                place(secondary, aligned(frame, ss, m.alignment, rtl), sp);
            }
        } else {
            place(content, frame.origin, p);
        }
    });
}

void LayoutEngine::placePresentations(const std::vector<Element*>& presenters)
{
    constexpr double margin = 8;
    for (Element* presenter : presenters) {
        Element* surface = Reconciler::presentedSurface(*presenter);
        if (!surface) {
            continue;
        }
        const auto* p = presenter->modifierAs<PresentationModifier>();
        if (p->kind != PresentationKind::popover) {
            place(*surface, {0, 0}, ProposedSize::of(windowSize_));
            continue;
        }
        Size room{std::max(0.0, windowSize_.width - 2 * margin), std::max(0.0, windowSize_.height - 2 * margin)};
        Size size = sizeThatFits(*surface, ProposedSize::unspecified());
        ProposedSize proposal = ProposedSize::unspecified();
        if (size.width > room.width || size.height > room.height) {
            proposal = {std::min(size.width, room.width), std::min(size.height, room.height)};
            size = sizeThatFits(*surface, proposal);
        }
        Rect anchor = presenter->children.empty() ? presenter->frame : presenter->children[0]->frame;
        Point origin{anchor.midX() - size.width / 2, anchor.maxY() + margin};
        switch (p->arrowEdge) {
        case Edge::top:
            origin.y = anchor.minY() - margin - size.height;
            break;
        case Edge::leading:
            origin = {anchor.minX() - margin - size.width, anchor.midY() - size.height / 2};
            break;
        case Edge::trailing:
            origin = {anchor.maxX() + margin, anchor.midY() - size.height / 2};
            break;
        case Edge::bottom:
            break;
        }
        origin.x = std::clamp(origin.x, margin, std::max(margin, windowSize_.width - margin - size.width));
        origin.y = std::clamp(origin.y, margin, std::max(margin, windowSize_.height - margin - size.height));
        place(*surface, origin, proposal);
    }
}

void LayoutEngine::applyMatchedGeometry(const std::vector<Element*>& matched)
{
    auto key = [](const Element* e) { return e->modifierAs<MatchedGeometryModifier>(); };
    for (Element* e : matched) {
        const auto* m = key(e);
        if (m->isSource || e->departed) {
            continue;
        }
        const Element* source = nullptr;
        for (const Element* other : matched) {
            const auto* o = key(other);
            if (other != e && o->isSource && !other->departed && o->id == m->id && o->ns == m->ns) {
                source = other;
            }
        }
        if (!source) {
            continue;
        }
        bool takesSize = m->properties != MatchedGeometryProperties::position;
        bool takesPosition = m->properties != MatchedGeometryProperties::size;
        ProposedSize proposal = takesSize ? ProposedSize::of(source->frame.size) : e->placedProposal();
        Size size = sizeThatFits(*e, proposal);
        Point origin = e->frame.origin;
        if (takesPosition) {
            const Rect& s = source->frame;
            origin = {s.minX() + m->anchor.x * s.width() - m->anchor.x * size.width,
                s.minY() + m->anchor.y * s.height() - m->anchor.y * size.height};
        }
        place(*e, origin, proposal);
        // Placed out of its parent's turn: what its ancestors combined may hold its old frame.
        for (Element* a = e->parent; a; a = a->parent) {
            a->clearPreferenceCache();
        }
    }
}

double LayoutEngine::baseline(Element& e, const ProposedSize& p, bool first)
{
    Size size = sizeThatFits(e, p);
    switch (e.kind()) {
    case ViewKind::text: {
        auto layout = TextLayout::make(textRequest(e, p));
        return first ? layout->firstBaseline() : layout->lastBaseline();
    }
    case ViewKind::component:
    case ViewKind::anyView:
        return e.children.empty() ? size.height : baseline(*e.children[0], p, first);
    case ViewKind::stack: {
        const auto& s = e.node->as<StackPayload>();
        auto children = layoutChildren(e);
        if (children.empty() || s.axis == StackAxis::depth || e.lazy()) {
            return size.height;
        }
        bool vertical = s.axis == StackAxis::vertical;
        double spacing = s.spacing.value_or(defaultSpacing);
        StackResult r = stack(e, children, vertical, spacing, s.alignment, p);
        if (!vertical) {
            std::size_t i = first ? 0 : children.size() - 1;
            double y = r.crossOffsets[i];
            if (s.alignment.vertical != VerticalAlignment::firstTextBaseline
                && s.alignment.vertical != VerticalAlignment::lastTextBaseline) {
                y = alignOffset(s.alignment.vertical, size.height, r.sizes[i].height);
            }
            return y + baseline(*children[i].element, r.proposals[i], first);
        }
        std::size_t i = first ? 0 : children.size() - 1;
        double y = 0;
        for (std::size_t k = 0; k < i; ++k) {
            y += r.sizes[k].height + spacing;
        }
        return y + baseline(*children[i].element, r.proposals[i], first);
    }
    case ViewKind::modified: {
        if (e.children.empty()) {
            return size.height;
        }
        Element& content = *e.children[0];
        if (auto m = e.modifierAs<PaddingModifier>()) {
            ProposedSize cp{shrink(p.width, m->insets.leading + m->insets.trailing),
                shrink(p.height, m->insets.top + m->insets.bottom)};
            return m->insets.top + baseline(content, cp, first);
        }
        if (auto m = e.modifierAs<FrameModifier>()) {
            ProposedSize cp{m->width ? m->width : p.width, m->height ? m->height : p.height};
            Size cs = sizeThatFits(content, cp);
            return alignOffset(m->alignment.vertical, size.height, cs.height) + baseline(content, cp, first);
        }
        if (auto m = e.modifierAs<FlexibleFrameModifier>()) {
            ProposedSize cp;
            flexibleAxis(p.width, m->minWidth, m->idealWidth, m->maxWidth, cp.width);
            flexibleAxis(p.height, m->minHeight, m->idealHeight, m->maxHeight, cp.height);
            Size cs = sizeThatFits(content, cp);
            return alignOffset(m->alignment.vertical, size.height, cs.height) + baseline(content, cp, first);
        }
        if (auto m = e.modifierAs<FixedSizeModifier>()) {
            return baseline(
                content, {m->horizontal ? std::nullopt : p.width, m->vertical ? std::nullopt : p.height}, first);
        }
        if (auto m = e.modifierAs<AspectRatioModifier>()) {
            return baseline(content, aspectProposal(content, *m, p), first);
        }
        if (e.modifierAs<ContainerRelativeFrameModifier>()) {
            return size.height;
        }
        return baseline(content, p, first);
    }
    default:
        return size.height;
    }
}

} // namespace platform::ui
