#include "platform/ui/render/DisplayListBuilder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/ui/description/Canvas.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/render/CanvasPictures.h"
#include "platform/ui/render/ScrollIndicators.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Motion.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

const Color placeholderColor = Color::gray(0.9);

Path rectPath(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

bool isDark(const Element& e)
{
    return e.environment.get<ColorSchemeKey>() == ColorScheme::dark;
}

bool isRightToLeft(const Element& e)
{
    return e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
}

// Adaptive colours take the colour of the view's appearance.
Paint resolved(const Paint& paint, bool dark)
{
    if (const auto* c = std::get_if<Color>(&paint)) {
        return c->resolved(dark);
    }
    auto stops = [dark](Gradient g) {
        for (auto& stop : g.stops) {
            stop.color = stop.color.resolved(dark);
        }
        return g;
    };
    if (const auto* g = std::get_if<LinearGradient>(&paint)) {
        LinearGradient out = *g;
        out.gradient = stops(g->gradient);
        return out;
    }
    if (const auto* a = std::get_if<AngularGradient>(&paint)) {
        AngularGradient out = *a;
        out.gradient = stops(a->gradient);
        return out;
    }
    RadialGradient out = std::get<RadialGradient>(paint);
    out.gradient = stops(out.gradient);
    return out;
}

Paint foreground(const Element& e)
{
    auto style = e.environment.get<ForegroundStyleKey>();
    return resolved(style ? *style : Paint(Color::label()), isDark(e));
}

std::optional<Color> foregroundColor(const Element& e)
{
    auto paint = foreground(e);
    if (auto c = std::get_if<Color>(&paint)) {
        return *c;
    }
    if (auto g = std::get_if<LinearGradient>(&paint); g && !g->gradient.stops.empty()) {
        return g->gradient.stops.front().color;
    }
    return Color::primary();
}

AffineTransform about(Point anchor, const AffineTransform& t)
{
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .then(t)
        .then(AffineTransform::translation(anchor.x, anchor.y));
}

Point anchorPoint(const Rect& frame, UnitPoint u)
{
    return {frame.minX() + u.x * frame.width(), frame.minY() + u.y * frame.height()};
}

bool hasMotionOfItsOwn(const Element& e)
{
    return e.motion() && (e.motion()->transition || e.motion()->geometry);
}

// Where a subtree can draw: the union of its frames, or nothing known when a
// rotation, scale, transition or view on its way out moves drawing away from the frames.
std::optional<Rect> drawingBounds(const Element& e, double now)
{
    if (e.modifierAs<RotationModifier>() || e.modifierAs<ScaleModifier>() || hasMotionOfItsOwn(e)
        || !e.departing().empty()) {
        return std::nullopt;
    }
    Rect bounds = presentedFrame(e, now);
    for (const auto& child : e.children) {
        if (!child) {
            continue;
        }
        auto inner = drawingBounds(*child, now);
        if (!inner) {
            return std::nullopt;
        }
        if (!inner->isEmpty()) {
            bounds = bounds.isEmpty() ? *inner : bounds.unionWith(*inner);
        }
    }
    return bounds;
}

// Containers of at least this many children keep where each child's subtree draws, so that a long
// page's rows away from the visible area are left out without a walk through them.
constexpr std::size_t fewestChildrenKeptApart = 16;

bool keepsChildExtents(const Element& e)
{
    if (e.children.size() < fewestChildrenKeptApart) {
        return false;
    }
    switch (e.kind()) {
    case ViewKind::stack:
    case ViewKind::group:
    case ViewKind::section:
    case ViewKind::grid:
        return true;
    default:
        return false;
    }
}

// The union of the rectangles a subtree's commands are tested against (Builder::isVisible): the
// subtree adds nothing that paints inside the visible area when the union lies outside it. Not
// known where the frames do not tell where the drawing goes.
struct Reach {
    Rect rect;
    bool any = false;
    bool known = true;

    void add(const Rect& r)
    {
        rect = any ? rect.unionWith(r) : r;
        any = true;
    }
    void add(const Reach& other)
    {
        known = known && other.known;
        if (other.any) {
            add(other.rect);
        }
    }
};

// What the element itself draws, tested against which rectangles. An empty rectangle counts as
// visible there, which only text, canvases, native content and shapes draw anything at.
Reach ownReach(const Element& e)
{
    Reach reach;
    if (e.motion() || !e.departing().empty()) {
        reach.known = false;
        return reach;
    }
    auto drawnAt = [&reach](const Rect& r, bool drawsWhenEmpty) {
        if (!r.isEmpty()) {
            reach.add(r);
        } else if (drawsWhenEmpty) {
            reach.known = false;
        }
    };
    switch (e.kind()) {
    case ViewKind::fill:
    case ViewKind::divider:
    case ViewKind::image:
        drawnAt(e.frame, false);
        break;
    case ViewKind::text:
        drawnAt(e.frame, e.textLayout() != nullptr);
        break;
    case ViewKind::canvas:
    case ViewKind::nativeHost:
        drawnAt(e.frame, true);
        break;
    case ViewKind::shape: {
        const double width = e.node->as<ShapePayload>().strokeStyle.lineWidth;
        drawnAt(e.frame.insetBy(-width, -width), true);
        break;
    }
    case ViewKind::scrollView:
        drawnAt(e.frame, false);
        for (const Rect& bar : scrollIndicatorBars(e, e.frame)) {
            drawnAt(bar, false);
        }
        break;
    case ViewKind::modified:
        if (e.modifierAs<RotationModifier>() || e.modifierAs<ScaleModifier>()) {
            reach.known = false;
        }
        break;
    default:
        break;
    }
    return reach;
}

// The child's reach as its container keeps it, where it still holds: nothing in the child's
// subtree changed since (its bit is still set), and its frame, which the reach follows, moves
// with it (a group its container took apart is never placed, while its children move).
std::optional<Reach> keptChildReach(
    const std::vector<ChildPaintExtents::Entry>& kept, std::size_t i, const Element& child)
{
    if (i >= kept.size()) {
        return std::nullopt;
    }
    const auto& entry = kept[i];
    if (entry.child != &child || !child.paintExtentCurrent || child.placedPass == 0) {
        return std::nullopt;
    }
    Reach reach;
    reach.known = entry.known;
    if (!entry.reach.isEmpty()) {
        reach.add(entry.reach.offsetBy(child.frame.minX(), child.frame.minY()));
    }
    return reach;
}

// Measures where the subtree draws, keeping each child's reach in the containers of many children
// in it, and marks the subtree measured. A container measures again only the children something
// changed in since it last measured.
Reach measureReach(Element& e)
{
    Reach reach = ownReach(e);
    ChildPaintExtents* kept = nullptr;
    std::vector<ChildPaintExtents::Entry> before;
    if (keepsChildExtents(e)) {
        auto& extents = e.ensureExtras().childPaintExtents;
        if (!extents) {
            extents = std::make_unique<ChildPaintExtents>();
        }
        kept = extents.get();
        before.swap(kept->entries);
        kept->entries.reserve(e.children.size());
    }
    const bool choosing = e.kind() == ViewKind::viewThatFits;
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        Element* child = e.children[i].get();
        // Surfaces draw above the window; a view-that-fits draws only its choice.
        const bool drawn = child && !child->presentedSurface
            && (!choosing || static_cast<std::ptrdiff_t>(i) == static_cast<std::ptrdiff_t>(e.selection()));
        if (!drawn) {
            if (kept) {
                kept->entries.push_back({child, {}, false});
            }
            continue;
        }
        const auto still = kept ? keptChildReach(before, i, *child) : std::nullopt;
        const Reach inner = still ? *still : measureReach(*child);
        if (kept) {
            const Point origin = child->frame.origin;
            kept->entries.push_back(
                {child, inner.any ? inner.rect.offsetBy(-origin.x, -origin.y) : Rect{}, inner.known});
        }
        reach.add(inner);
    }
    e.paintExtentCurrent = true;
    return reach;
}

class Builder {
public:
    Builder(DisplayList& out, Size window, double now)
        : out_(out)
        , visible_{{0, 0}, window}
        , now_(now)
    {
    }

    // The surfaces of presentations, above everything: those on their way out, then the one
    // shown, over the window dimmed as far as the surface has come in.
    void presentations(const std::vector<Element*>& presenters)
    {
        for (Element* presenter : presenters) {
            const auto* p = presenter->modifierAs<PresentationModifier>();
            Element* surface = Reconciler::presentedSurface(*presenter);
            bool modal = p->kind != PresentationKind::popover && p->kind != PresentationKind::fullScreenCover;
            if (modal) {
                Element* gauge = surface;
                for (auto& leaving : presenter->departing()) {
                    if (!gauge && leaving->presentedSurface && isLeaving(*leaving)) {
                        gauge = leaving.get();
                    }
                }
                double shown = 1;
                if (gauge && gauge->motion() && gauge->motion()->transition) {
                    shown = 1 - gauge->motion()->transition->amount(now_);
                }
                Rect window = visible_;
                if (shown > 0) {
                    out_.add(DisplayList::Fill{rectPath(window), Color::black().opacity(0.25 * shown), window, false});
                }
            }
            for (auto& leaving : presenter->departing()) {
                if (leaving->presentedSurface && isLeaving(*leaving)) {
                    build(*leaving);
                }
            }
            if (surface) {
                build(*surface);
            }
        }
    }

    void build(Element& e)
    {
        if (hasMotionOfItsOwn(e)) {
            moving(e);
            return;
        }
        buildStill(e);
    }

private:
    Rect frameOf(const Element& e) const { return presentedFrame(e, now_); }
    bool isLeaving(const Element& e) const
    {
        return e.motion() && e.motion()->transition && !e.motion()->transition->finished(now_);
    }

    // A view coming in or going out, or drawn in the geometry of a matched view.
    void moving(Element& e)
    {
        Rect frame = frameOf(e);
        AffineTransform transform;
        double opacity = 1;
        if (const auto& geometry = e.motion()->geometry) {
            transform = geometryTransform(
                frame, toRect(geometry->value(now_)), e.motion()->geometryProperties, e.motion()->geometryAnchor);
        }
        if (const auto& t = e.motion()->transition) {
            TransitionEffect fx = t->transition.effect(t->insertion, t->amount(now_), frame.size, isRightToLeft(e));
            opacity = fx.opacity;
            AffineTransform own = about(anchorPoint(frame, fx.anchor), AffineTransform::scale(fx.scaleX, fx.scaleY))
                                      .then(AffineTransform::translation(fx.translation.x, fx.translation.y));
            transform = own.then(transform);
        }
        if (!(opacity > 0)) {
            return;
        }
        bool layered = opacity < 1;
        if (layered) {
            out_.add(DisplayList::PushLayer{std::min(1.0, opacity), 0, std::nullopt, visible_});
        }
        this->transform(transform, [&] { buildStill(e); });
        if (layered) {
            out_.add(DisplayList::Pop{});
        }
    }

    void buildStill(Element& e)
    {
        switch (e.kind()) {
        case ViewKind::empty:
        case ViewKind::spacer:
            return;
        case ViewKind::fill: {
            Rect frame = frameOf(e);
            if (isVisible(frame)) {
                out_.add(DisplayList::Fill{rectPath(frame), color(e, e.node->as<FillPayload>().paint), frame, false});
            }
            return;
        }
        case ViewKind::shape:
            shape(e);
            return;
        case ViewKind::text: {
            Rect frame = frameOf(e);
            if (e.textLayout() && isVisible(frame)) {
                out_.add(DisplayList::Text{e.sharedTextLayout(), frame.origin, foreground(e), frame});
            }
            return;
        }
        case ViewKind::image:
            image(e);
            return;
        case ViewKind::canvas: {
            Rect frame = frameOf(e);
            if (isVisible(frame)) {
                canvas(e.node->as<CanvasPayload>(), frame);
            }
            return;
        }
        case ViewKind::nativeHost: {
            Rect frame = frameOf(e);
            if (isVisible(frame)) {
                out_.add(DisplayList::NativeHost{e.node->as<NativeHostPayload>().content, frame});
            }
            return;
        }
        case ViewKind::divider: {
            Rect frame = frameOf(e);
            if (isVisible(frame)) {
                out_.add(DisplayList::Fill{rectPath(frame), Color::separator().resolved(isDark(e)), frame, false});
            }
            return;
        }
        case ViewKind::scrollView: {
            Rect frame = frameOf(e);
            // With clipping off the content shows beyond the scroll view's bounds.
            if (e.environment.get<ScrollClipDisabledKey>()) {
                children(e);
                indicators(e, frame);
                return;
            }
            // The content moves by the offset (and by how far a drag pulls it past an edge).
            const Point offset = e.scroll().contentOffset + e.scroll().overscroll;
            out_.add(DisplayList::PushScroll{frame, reinterpret_cast<std::uintptr_t>(&e), offset});
            Rect saved = visible_;
            if (transforms_ == 0) {
                visible_ = visible_.intersection(frame);
            }
            children(e);
            indicators(e, frame);
            visible_ = saved;
            out_.add(DisplayList::Pop{});
            return;
        }
        case ViewKind::viewThatFits:
            if (e.selection() >= 0 && static_cast<std::size_t>(e.selection()) < e.children.size()) {
                build(*e.children[static_cast<std::size_t>(e.selection())]);
            }
            departing(e);
            return;
        case ViewKind::modified:
            modified(e);
            return;
        case ViewKind::stack:
        case ViewKind::group:
        case ViewKind::section:
        case ViewKind::geometryReader:
        case ViewKind::grid:
        case ViewKind::anyView:
        case ViewKind::component:
        case ViewKind::customLayout:
            children(e);
            return;
        }
    }

    // A scroll view's indicator bars, above its content, as strong as they show at this moment.
    void indicators(const Element& e, const Rect& frame)
    {
        const double opacity = scrollIndicatorOpacity(e, now_);
        if (opacity <= 0) {
            return;
        }
        const Color color = scrollIndicatorColor(e).opacity(opacity);
        for (const Rect& bar : scrollIndicatorBars(e, frame)) {
            if (isVisible(bar)) {
                out_.add(DisplayList::Fill{Shape::capsule().path(bar), color, bar, false});
            }
        }
    }

    bool isVisible(const Rect& r) const
    {
        // Under a rotation or scale the frames are not where they paint: draw everything.
        return transforms_ > 0 || r.intersects(visible_) || r.isEmpty();
    }

    void children(Element& e)
    {
        if (DisplayListBuilder::paintsInTreeOrder(e)) {
            const ChildPaintExtents* kept = transforms_ == 0 ? keptReach(e) : nullptr;
            for (std::size_t i = 0; i < e.children.size(); ++i) {
                Element* child = e.children[i].get();
                if (child && !(kept && outOfView(kept->entries[i], *child))) {
                    build(*child);
                }
            }
        } else {
            for (Element* child : DisplayListBuilder::paintOrder(e)) {
                build(*child);
            }
        }
        departing(e);
    }

    // Where the children of a container of many draw, measured again when something in it changed.
    static const ChildPaintExtents* keptReach(Element& e)
    {
        if (!keepsChildExtents(e)) {
            return nullptr;
        }
        auto& kept = e.ensureExtras().childPaintExtents;
        if (!kept) {
            // The first display list walks the container whole: a page that never moves needs no
            // measure, and a first frame is not made dearer by one.
            kept = std::make_unique<ChildPaintExtents>();
            return nullptr;
        }
        if (!e.paintExtentCurrent || kept->entries.size() != e.children.size()) {
            measureReach(e);
            // Measured apart from a container of many above it (one that draws its children in
            // another order asks none of them), whose entry for it no longer says what it measured.
            forgetEntryFor(e);
        }
        return kept.get();
    }

    static void forgetEntryFor(const Element& e)
    {
        ElementExtras* above = e.parent ? e.parent->more() : nullptr;
        if (!above || !above->childPaintExtents) {
            return;
        }
        for (auto& entry : above->childPaintExtents->entries) {
            if (entry.child == &e) {
                entry.child = nullptr;
            }
        }
    }

    // The child's subtree adds nothing that paints in the visible area.
    bool outOfView(const ChildPaintExtents::Entry& entry, const Element& child) const
    {
        // A child never placed (a group its container took apart) has no frame to follow.
        if (!entry.known || entry.child != &child || child.placedPass == 0) {
            return false;
        }
        return entry.reach.isEmpty()
            || !entry.reach.offsetBy(child.frame.minX(), child.frame.minY()).intersects(visible_);
    }

    // Children on their way out, above the others, where they were when they left (moved along
    // with their parent).
    void departing(Element& e)
    {
        if (e.departing().empty()) {
            return;
        }
        Point origin = frameOf(e).origin;
        for (auto& child : e.departing()) {
            if (child->presentedSurface || !isLeaving(*child)) {
                continue; // surfaces leave above the window
            }
            Point shift = origin - child->motion()->departedFrom;
            transform(AffineTransform::translation(shift.x, shift.y), [&] { build(*child); });
        }
    }

    // The element's content, then the children that left it.
    void content(Element& e, Element& child)
    {
        build(child);
        departing(e);
    }

    Paint color(const Element& e, const Paint& paint) const
    {
        if (e.motion()) {
            if (const auto& t = e.motion()->track(MotionProperty::color)) {
                return toColor(t->value(now_));
            }
        }
        return resolved(paint, isDark(e));
    }

    void shape(Element& e)
    {
        const auto& s = e.node->as<ShapePayload>();
        Rect frame = frameOf(e);
        if (!isVisible(frame.insetBy(-s.strokeStyle.lineWidth, -s.strokeStyle.lineWidth))) {
            return;
        }
        bool rtl = isRightToLeft(e);
        if (s.fill || !s.stroke) {
            out_.add(
                DisplayList::Fill{s.shape.path(frame, rtl), s.fill ? color(e, *s.fill) : foreground(e), frame, false});
        }
        if (s.stroke) {
            const double half = s.strokeStyle.lineWidth / 2;
            Rect r = s.strokeInside ? frame.insetBy(half, half) : frame;
            out_.add(DisplayList::Stroke{s.shape.path(r, rtl), resolved(*s.stroke, isDark(e)), frame, s.strokeStyle});
        }
    }

    // A canvas's commands, in its own coordinates, moved to its frame.
    void canvas(const CanvasPayload& payload, const Rect& frame)
    {
        if (!payload.draw) {
            return;
        }
        CanvasContext context(frame.size);
        payload.draw(context);
        if (context.commands().empty()) {
            return;
        }
        out_.add(DisplayList::PushTransform{AffineTransform::translation(frame.origin.x, frame.origin.y)});
        canvasCommands(context.commands(), Rect(0, 0, frame.size.width, frame.size.height));
        out_.add(DisplayList::Pop{});
    }

    void canvasCommands(const std::vector<CanvasSymbol::Command>& commands, const Rect& bounds)
    {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const auto& command = commands[i];
            if (const auto* fill = std::get_if<CanvasSymbol::Fill>(&command)) {
                out_.add(DisplayList::Fill{fill->path, fill->color, bounds, false});
            } else if (const auto* stroke = std::get_if<CanvasSymbol::Stroke>(&command)) {
                out_.add(DisplayList::Stroke{stroke->path, stroke->color, bounds, stroke->style});
            } else if (const auto* picture = std::get_if<CanvasSymbol::Picture>(&command)) {
                if (auto raster = rasterCanvasPicture(*picture)) {
                    // Kept from frame to frame, so its smoothest copy is made once.
                    canvasRaster(*raster, ImageInterpolation::high);
                }
            } else if (std::holds_alternative<CanvasSymbol::Place>(command)) {
                i = placeSymbol(commands, i) - 1;
            }
        }
    }

    void canvasRaster(const CanvasRaster& raster, ImageInterpolation interpolation)
    {
        out_.add(DisplayList::Image{raster.image, raster.rect, std::nullopt, interpolation});
    }

    // Draws the symbol placed at `first` and the draws of the same symbol straight after it, as
    // one picture when there are many; returns the index after them.
    std::size_t placeSymbol(const std::vector<CanvasSymbol::Command>& commands, std::size_t first)
    {
        const auto& symbol = std::get<CanvasSymbol::Place>(commands[first]).symbol;
        std::vector<Rect> rects;
        std::size_t end = first;
        for (; end < commands.size(); ++end) {
            const auto* place = std::get_if<CanvasSymbol::Place>(&commands[end]);
            if (!place || place->symbol != symbol) {
                break;
            }
            rects.push_back(place->rect);
        }
        const Size size = symbol->size();
        if (size.width <= 0 || size.height <= 0) {
            return end;
        }
        if (rects.size() >= fewestRasteredCopies) {
            if (auto raster = rasterCanvasCopies(*symbol, rects)) {
                // Made anew each frame; halving its pixels bilinearly averages each 2 x 2 block.
                canvasRaster(*raster, ImageInterpolation::low);
                return end;
            }
        }
        for (const Rect& rect : rects) {
            // Scale the symbol from the size it was made at, then move it to its rectangle.
            out_.add(DisplayList::PushTransform{
                AffineTransform::scale(rect.size.width / size.width, rect.size.height / size.height)
                    .then(AffineTransform::translation(rect.origin.x, rect.origin.y))});
            canvasCommands(symbol->commands(), Rect(0, 0, size.width, size.height));
            out_.add(DisplayList::Pop{});
        }
        return end;
    }

    void image(Element& e)
    {
        Rect frame = frameOf(e);
        if (!isVisible(frame)) {
            return;
        }
        const auto& p = e.node->as<ImagePayload>();
        if (p.source.kind == ImageSource::Kind::placeholder
            || (p.source.kind == ImageSource::Kind::symbol && !e.image())) {
            out_.add(DisplayList::Fill{Shape::roundedRectangle(std::min(frame.width(), frame.height()) / 8).path(frame),
                placeholderColor, frame, false});
            return;
        }
        if (!e.image() || e.image()->error()) {
            return;
        }
        std::optional<Color> tint;
        if (p.renderingMode == ImageRenderingMode::templateImage) {
            tint = foregroundColor(e);
        }
        out_.add(DisplayList::Image{e.sharedImage(), frame, tint, p.interpolation.value_or(ImageInterpolation::medium),
            p.resizingMode == ImageResizingMode::tile, p.antialiased});
    }

    void modified(Element& e)
    {
        if (e.children.empty()) {
            return;
        }
        Element& inner = *e.children[0];
        // Most modifiers (padding, frames, ids, gestures) draw nothing of their own: each kind is
        // asked of the element, which knows it without reading the description.
        Rect frame = frameOf(e);
        if (e.modifierAs<HiddenModifier>()) {
            return;
        }
        if (auto o = e.modifierAs<OpacityModifier>()) {
            double opacity = presentedScalar(e, MotionProperty::opacity, o->opacity, now_);
            if (opacity <= 0) {
                return;
            }
            if (opacity >= 1) {
                content(e, inner);
                return;
            }
            layer({opacity, 0, std::nullopt, frame}, e, inner);
            return;
        }
        if (e.modifierAs<BackgroundModifier>()) {
            if (e.children.size() > 1) {
                build(*e.children[1]);
            }
            content(e, inner);
            return;
        }
        if (e.modifierAs<OverlayModifier>()) {
            content(e, inner);
            if (e.children.size() > 1) {
                build(*e.children[1]);
            }
            return;
        }
        if (auto c = e.modifierAs<ClipShapeModifier>()) {
            clip(DisplayList::PushClip{c->shape.path(frame, isRightToLeft(e)), c->antialiased, c->evenOdd}, frame, e,
                inner);
            return;
        }
        if (auto c = e.modifierAs<CornerRadiusModifier>()) {
            double radius = presentedScalar(e, MotionProperty::cornerRadius, c->radius, now_);
            clip(DisplayList::PushClip{Shape::roundedRectangle(radius).path(frame), c->antialiased, false}, frame, e,
                inner);
            return;
        }
        if (auto c = e.modifierAs<ClippedModifier>()) {
            clip(DisplayList::PushClip{rectPath(frame), c->antialiased, false}, frame, e, inner);
            return;
        }
        if (auto s = e.modifierAs<ShadowModifier>()) {
            if (s->color.isClear()) {
                content(e, inner);
                return;
            }
            Color shadow = s->color.resolved(isDark(e));
            layer({1, 0, DisplayList::Shadow{shadow, s->radius, s->x, s->y}, frame}, e, inner);
            return;
        }
        if (auto b = e.modifierAs<BlurModifier>()) {
            double radius = presentedScalar(e, MotionProperty::blur, b->radius, now_);
            if (radius <= 0) {
                content(e, inner);
                return;
            }
            layer({1, radius, std::nullopt, frame}, e, inner);
            return;
        }
        if (auto r = e.modifierAs<RotationModifier>()) {
            Angle angle{presentedScalar(e, MotionProperty::rotation, r->angle.radians, now_)};
            transform(
                about(anchorPoint(frame, r->anchor), AffineTransform::rotation(angle)), [&] { content(e, inner); });
            return;
        }
        if (auto s = e.modifierAs<ScaleModifier>()) {
            MotionValue scale = presentedValue(e, MotionProperty::scale, {s->x, s->y, 0, 0}, now_);
            transform(about(anchorPoint(frame, s->anchor), AffineTransform::scale(scale[0], scale[1])),
                [&] { content(e, inner); });
            return;
        }
        content(e, inner);
    }

    void layer(DisplayList::PushLayer push, Element& modified, Element& inner)
    {
        // Radii, offsets and opacity come from content data: keep them finite
        // and within what a blur can show (past the surface it is uniform).
        auto radius = [](double r) { return std::clamp(finiteOr(r, 0.0), 0.0, 1000.0); };
        push.blurRadius = radius(push.blurRadius);
        push.opacity = std::clamp(finiteOr(push.opacity, 1.0), 0.0, 1.0);
        if (push.shadow) {
            push.shadow->radius = radius(push.shadow->radius);
            push.shadow->x = finiteOr(push.shadow->x, 0.0);
            push.shadow->y = finiteOr(push.shadow->y, 0.0);
        }
        // The layer only needs to cover what the subtree draws.
        auto bounds = transforms_ > 0 ? std::nullopt : drawingBounds(modified, now_);
        push.bounds = bounds ? *bounds : visible_;
        out_.add(std::move(push));
        content(modified, inner);
        out_.add(DisplayList::Pop{});
    }

    void clip(DisplayList::PushClip push, const Rect& frame, Element& modified, Element& inner)
    {
        if (!isVisible(frame)) {
            return;
        }
        out_.add(std::move(push));
        Rect saved = visible_;
        if (transforms_ == 0) {
            visible_ = visible_.intersection(frame);
        }
        content(modified, inner);
        visible_ = saved;
        out_.add(DisplayList::Pop{});
    }

    template <typename Draw> void transform(const AffineTransform& t, Draw&& draw)
    {
        // A transform that is not finite or squashes everything flat (a scale
        // of 0 at the start of a grow animation) shows nothing; handed to
        // Cairo it would put the whole context into an error state.
        const double entries[] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
        if (!std::all_of(std::begin(entries), std::end(entries), [](double v) { return std::isfinite(v); })
            || std::abs(t.a * t.d - t.b * t.c) < 1e-12) {
            return;
        }
        if (t.isIdentity()) {
            draw();
            return;
        }
        out_.add(DisplayList::PushTransform{t});
        ++transforms_;
        draw();
        --transforms_;
        out_.add(DisplayList::Pop{});
    }

    DisplayList& out_;
    Rect visible_;
    double now_;
    int transforms_ = 0;
};

} // namespace

bool DisplayListBuilder::paintsInTreeOrder(const Element& e)
{
    return std::none_of(e.children.begin(), e.children.end(),
        [](const auto& child) { return child && (child->zIndexInChain || child->pinned); });
}

std::vector<Element*> DisplayListBuilder::paintOrder(Element& e)
{
    std::vector<Element*> order;
    order.reserve(e.children.size());
    bool sorted = true;
    bool anyPinned = false;
    double last = 0;
    bool first = true;
    for (auto& child : e.children) {
        if (!child) {
            continue;
        }
        double z = LayoutEngine::zIndex(*child);
        if (!first && z < last) {
            sorted = false;
        }
        anyPinned = anyPinned || child->pinned;
        last = z;
        first = false;
        order.push_back(child.get());
    }
    if (!sorted) {
        std::stable_sort(order.begin(), order.end(),
            [](Element* a, Element* b) { return LayoutEngine::zIndex(*a) < LayoutEngine::zIndex(*b); });
    }
    if (anyPinned) {
        std::stable_partition(order.begin(), order.end(), [](Element* c) { return !c->pinned; });
    }
    return order;
}

DisplayList DisplayListBuilder::build(
    Element& root, Size windowSize, double now, const std::vector<Element*>& presenters)
{
    DisplayList list;
    Builder builder(list, windowSize, now);
    builder.build(root);
    builder.presentations(presenters);
    return list;
}

} // namespace platform::ui
