#include "platform/ui/layout/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/layout/LayoutEngineImpl.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

constexpr double defaultSpacerLength = 8;
// Nested stacks of both axes ask a cell well over eight distinct proposals in one pass; a cache
// smaller than that forgets them in turn and measures the whole page again on every update.
constexpr std::size_t cacheCapacity = 32;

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
    case ViewKind::empty:
    case ViewKind::text:
    case ViewKind::image:
    case ViewKind::fill:
    case ViewKind::shape:
    case ViewKind::spacer:
    case ViewKind::divider:
    case ViewKind::stack:
    case ViewKind::group:
    case ViewKind::section:
    case ViewKind::geometryReader:
    case ViewKind::scrollView:
    case ViewKind::grid:
    case ViewKind::viewThatFits:
    case ViewKind::nativeHost:
    case ViewKind::customLayout:
    case ViewKind::canvas:
        return false;
    }
    return false;
}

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

// The axis of the nearest line stack a spacer or divider sits in, through wrappers.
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
        case ViewKind::empty:
        case ViewKind::text:
        case ViewKind::image:
        case ViewKind::fill:
        case ViewKind::shape:
        case ViewKind::spacer:
        case ViewKind::divider:
        case ViewKind::geometryReader:
        case ViewKind::scrollView:
        case ViewKind::grid:
        case ViewKind::viewThatFits:
        case ViewKind::nativeHost:
        case ViewKind::customLayout:
        case ViewKind::canvas:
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
        case ViewKind::text:
        case ViewKind::image:
        case ViewKind::fill:
        case ViewKind::shape:
        case ViewKind::spacer:
        case ViewKind::divider:
        case ViewKind::stack:
        case ViewKind::geometryReader:
        case ViewKind::scrollView:
        case ViewKind::grid:
        case ViewKind::viewThatFits:
        case ViewKind::anyView:
        case ViewKind::component:
        case ViewKind::modified:
        case ViewKind::nativeHost:
        case ViewKind::customLayout:
        case ViewKind::canvas:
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
    if (!element.zIndexInChain) {
        return 0;
    }
    const Element* e = &element;
    while (e && !e->children.empty()) {
        if (auto z = e->modifierAs<ZIndexModifier>()) {
            return z->value;
        }
        if (!e->isChainLink()) {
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

void LayoutEngine::place(Element& element, Point origin, const ProposedSize& proposal)
{
    Size size = sizeThatFits(element, proposal);
    Rect frame{origin, size};
    bool sameProposal = element.placedProposal() == proposal;
    if (element.placementCurrent && !element.subtreePlacementSensitive && !placeAll_ && sameProposal) {
        if (element.frame == frame) {
            return; // nothing in it changed since it was placed there
        }
        if (element.frame.size == frame.size && element.kind() != ViewKind::customLayout) {
            // Only moved (the content of a scroll view, a row below one that grew): every frame
            // in it moves by as much, which is cheaper than placing it again. A custom layout
            // places its subviews in its bounds as it likes: it is placed again.
            moveBy(element, {origin.x - element.frame.minX(), origin.y - element.frame.minY()});
            return;
        }
    }
    element.placementCurrent = true;
    element.invalidatePaintExtent();
    notePlacement(element, frame);
    element.frame = frame;
    element.setPlacedProposal(proposal);
    switch (element.kind()) {
    case ViewKind::text:
        // The layout is dropped whenever the text or its environment changes.
        if (!element.textLayout() || !sameProposal) {
            element.setTextLayout(TextLayout::make(textRequest(element, proposal)));
        }
        break;
    case ViewKind::stack:
        placeStack(element, frame, proposal);
        break;
    case ViewKind::group:
    case ViewKind::section:
        placeRows(element, frame, proposal);
        break;
    case ViewKind::geometryReader: {
        GeometryProxy proxy{size, frame, containerSize()};
        if (reconciler_.buildGeometryContent(element, proxy) && !element.children.empty()) {
            // New content: nothing measured for it yet.
        }
        if (!element.children.empty()) {
            place(*element.children[0], frame.origin, ProposedSize::of(size));
        }
        break;
    }
    case ViewKind::scrollView:
        placeScrollContent(element, frame, proposal);
        break;
    case ViewKind::grid:
        grid(element, proposal, &frame);
        break;
    case ViewKind::viewThatFits:
        placeChosen(element, frame, proposal);
        break;
    case ViewKind::anyView:
    case ViewKind::component:
        if (!element.children.empty()) {
            place(*element.children[0], origin, proposal);
        }
        break;
    case ViewKind::modified:
        placeModified(element, frame, proposal);
        break;
    case ViewKind::customLayout:
        runCustomLayout(*this, element, proposal, &frame);
        break;
    case ViewKind::empty:
    case ViewKind::image:
    case ViewKind::fill:
    case ViewKind::shape:
    case ViewKind::spacer:
    case ViewKind::divider:
    case ViewKind::nativeHost:
    case ViewKind::canvas:
        break;
    }
}

void LayoutEngine::placeRows(Element& element, const Rect& frame, const ProposedSize& proposal)
{
    auto children = layoutChildren(element);
    StackResult rows = stack(element, children, true, defaultSpacing, Alignment::center(), proposal);
    double y = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        place(*children[i].element,
            {frame.minX() + (frame.width() - rows.sizes[i].width) / 2, frame.minY() + y}, rows.proposals[i]);
        y += rows.sizes[i].height + defaultSpacing;
    }
}

void LayoutEngine::placeScrollContent(Element& element, const Rect& frame, const ProposedSize& proposal)
{
    if (element.children.empty()) {
        return;
    }
    const Size size = frame.size;
    const auto& scrollView = element.node->as<ScrollViewPayload>();
    const AxisSet axes = scrollView.axes;
    const auto margins = element.environment.get<ScrollContentMarginsKey>();
    const auto contentProposal = scrollContentProposal(axes, proposal, margins);
    containers_.push_back(size);
    Size content = withMargins(sizeThatFits(*element.children[0], contentProposal), margins);
    auto& scroll = element.scroll();
    scroll.contentSize = content;
    // Scrolling stops at the content's edges; an offset that is not a
    // number starts again from the top.
    scroll.contentOffset = {finiteOr(scroll.contentOffset.x, 0.0), finiteOr(scroll.contentOffset.y, 0.0)};
    scroll.contentOffset.x
        = axes.horizontal ? std::clamp(scroll.contentOffset.x, 0.0, std::max(0.0, content.width - size.width)) : 0;
    scroll.contentOffset.y
        = axes.vertical ? std::clamp(scroll.contentOffset.y, 0.0, std::max(0.0, content.height - size.height)) : 0;
    scroll.overscroll = {axes.horizontal ? finiteOr(scroll.overscroll.x, 0.0) : 0,
        axes.vertical ? finiteOr(scroll.overscroll.y, 0.0) : 0};
    Point contentOrigin{axes.horizontal ? frame.minX() - scroll.contentOffset.x - scroll.overscroll.x
                                        : frame.minX() + std::max(0.0, (size.width - content.width) / 2),
        axes.vertical ? frame.minY() - scroll.contentOffset.y - scroll.overscroll.y
                      : frame.minY() + std::max(0.0, (size.height - content.height) / 2)};
    const double leadingMargin = isRightToLeft(element) ? margins.trailing : margins.leading;
    place(*element.children[0], {contentOrigin.x + leadingMargin, contentOrigin.y + margins.top}, contentProposal);
    containers_.pop_back();
}

void LayoutEngine::placeChosen(Element& element, const Rect& frame, const ProposedSize& proposal)
{
    int previous = element.selection();
    element.setSelection(chooseThatFits(element, proposal));
    if (previous != element.selection()) {
        // Only the child shown appears; the one shown before disappears.
        if (previous >= 0 && static_cast<std::size_t>(previous) < element.children.size()) {
            reconciler_.setShown(*element.children[static_cast<std::size_t>(previous)], false);
        }
        if (element.selection() >= 0) {
            reconciler_.setShown(*element.children[static_cast<std::size_t>(element.selection())], element.shown);
        }
    }
    if (element.selection() >= 0) {
        Element& child = *element.children[static_cast<std::size_t>(element.selection())];
        Size childSize = sizeThatFits(child, proposal);
        place(child, aligned(frame, childSize, Alignment::center(), false), proposal);
    }
}

void LayoutEngine::notePlacement(Element& e, const Rect& frame)
{
    // Preferences anchored to a frame are read again.
    e.clearPreferenceCache();
    if (e.placedPass != layoutPass_) {
        if (e.placedPass != 0 && e.frame != frame && recording_ != MoveRecording::none
            && (recording_ == MoveRecording::all || e.motion())) {
            moved_.emplace_back(reconciler_.tokenFor(e), e.frame);
        }
        e.placedPass = layoutPass_;
    }
}

void LayoutEngine::moveBy(Element& e, Point delta)
{
    // The kind is read only where a custom layout may be: the walk meets elements by the
    // thousand, and their descriptions lie elsewhere in memory.
    if (e.subtreeHasCustomLayout && e.kind() == ViewKind::customLayout) {
        place(e, {e.frame.minX() + delta.x, e.frame.minY() + delta.y}, e.placedProposal());
        return;
    }
    const Rect frame{{e.frame.minX() + delta.x, e.frame.minY() + delta.y}, e.frame.size};
    notePlacement(e, frame);
    e.frame = frame;
    const std::size_t count = e.children.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The next sibling is fetched from memory while this one's subtree moves.
        if (i + 1 < count && e.children[i + 1]) {
            __builtin_prefetch(e.children[i + 1].get());
            __builtin_prefetch(reinterpret_cast<const char*>(e.children[i + 1].get()) + 64);
        }
        Element* child = e.children[i].get();
        // What a container never placed (the groups it flattened) keeps no frame to move.
        if (child && child->placedPass != 0) {
            moveBy(*child, delta);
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
    case ViewKind::empty:
    case ViewKind::image:
    case ViewKind::fill:
    case ViewKind::shape:
    case ViewKind::spacer:
    case ViewKind::divider:
    case ViewKind::group:
    case ViewKind::section:
    case ViewKind::geometryReader:
    case ViewKind::scrollView:
    case ViewKind::grid:
    case ViewKind::viewThatFits:
    case ViewKind::nativeHost:
    case ViewKind::customLayout:
    case ViewKind::canvas:
        return size.height;
    }
    return size.height;
}

} // namespace platform::ui
