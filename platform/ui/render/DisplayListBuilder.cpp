#include "platform/ui/render/DisplayListBuilder.h"

#include <iterator>

#include <cmath>

#include <algorithm>

#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace platform::ui {

namespace {

const Color placeholderColor = Color::gray(0.9);
const Color separatorColor = Color::rgb(0.235, 0.235, 0.263, 0.29);

Path rectPath(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

Paint foreground(const Element& e)
{
    auto style = e.environment.get<ForegroundStyleKey>();
    return style ? *style : Paint(Color::primary());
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

// Where a subtree can draw: the union of its frames, or nothing known when a
// rotation or scale inside moves drawing away from the frames.
std::optional<Rect> drawingBounds(const Element& e)
{
    if (e.modifierAs<RotationModifier>() || e.modifierAs<ScaleModifier>()) {
        return std::nullopt;
    }
    Rect bounds = e.frame;
    for (const auto& child : e.children) {
        if (!child) {
            continue;
        }
        auto inner = drawingBounds(*child);
        if (!inner) {
            return std::nullopt;
        }
        if (!inner->isEmpty()) {
            bounds = bounds.isEmpty() ? *inner : bounds.unionWith(*inner);
        }
    }
    return bounds;
}

class Builder {
public:
    Builder(DisplayList& out, Size window)
        : out_(out)
        , visible_{{0, 0}, window}
    {
    }

    void build(Element& e)
    {
        switch (e.kind()) {
        case ViewKind::empty:
        case ViewKind::spacer:
            return;
        case ViewKind::fill:
            if (isVisible(e.frame)) {
                out_.add(DisplayList::Fill{rectPath(e.frame), e.node->as<FillPayload>().paint, e.frame, false});
            }
            return;
        case ViewKind::shape:
            shape(e);
            return;
        case ViewKind::text:
            if (e.textLayout && isVisible(e.frame)) {
                out_.add(DisplayList::Text{e.textLayout, e.frame.origin, foreground(e), e.frame});
            }
            return;
        case ViewKind::image:
            image(e);
            return;
        case ViewKind::nativeHost:
            if (isVisible(e.frame)) {
                out_.add(DisplayList::NativeHost{e.node->as<NativeHostPayload>().content, e.frame});
            }
            return;
        case ViewKind::divider:
            if (isVisible(e.frame)) {
                out_.add(DisplayList::Fill{rectPath(e.frame), separatorColor, e.frame, false});
            }
            return;
        case ViewKind::scrollView: {
            out_.add(DisplayList::PushClip{rectPath(e.frame), false, false});
            Rect saved = visible_;
            if (transforms_ == 0) {
                visible_ = visible_.intersection(e.frame);
            }
            children(e);
            visible_ = saved;
            out_.add(DisplayList::Pop{});
            return;
        }
        case ViewKind::viewThatFits:
            if (e.selection >= 0 && static_cast<std::size_t>(e.selection) < e.children.size()) {
                build(*e.children[static_cast<std::size_t>(e.selection)]);
            }
            return;
        case ViewKind::modified:
            modified(e);
            return;
        default:
            children(e);
            return;
        }
    }

private:
    bool isVisible(const Rect& r) const
    {
        // Under a rotation or scale the frames are not where they paint: draw everything.
        return transforms_ > 0 || r.intersects(visible_) || r.isEmpty();
    }

    void children(Element& e)
    {
        for (Element* child : DisplayListBuilder::paintOrder(e)) {
            build(*child);
        }
    }

    void shape(Element& e)
    {
        if (!isVisible(e.frame.insetBy(-e.node->as<ShapePayload>().lineWidth, -e.node->as<ShapePayload>().lineWidth))) {
            return;
        }
        const auto& s = e.node->as<ShapePayload>();
        bool rtl = e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
        if (s.fill || !s.stroke) {
            out_.add(DisplayList::Fill{s.shape.path(e.frame, rtl), s.fill ? *s.fill : foreground(e), e.frame, false});
        }
        if (s.stroke) {
            Rect r = s.strokeInside ? e.frame.insetBy(s.lineWidth / 2, s.lineWidth / 2) : e.frame;
            out_.add(DisplayList::Stroke{s.shape.path(r, rtl), *s.stroke, e.frame, s.lineWidth});
        }
    }

    void image(Element& e)
    {
        if (!isVisible(e.frame)) {
            return;
        }
        const auto& p = e.node->as<ImagePayload>();
        if (p.source.kind == ImageSource::Kind::placeholder
            || (p.source.kind == ImageSource::Kind::symbol && !e.image)) {
            out_.add(DisplayList::Fill{
                Shape::roundedRectangle(std::min(e.frame.width(), e.frame.height()) / 8).path(e.frame),
                placeholderColor, e.frame, false});
            return;
        }
        if (!e.image || e.image->error()) {
            return;
        }
        std::optional<Color> tint;
        if (p.renderingMode == ImageRenderingMode::templateImage) {
            tint = foregroundColor(e);
        }
        out_.add(
            DisplayList::Image{e.image, e.frame, tint, p.interpolation, p.resizingMode == ImageResizingMode::tile});
    }

    void modified(Element& e)
    {
        if (e.children.empty()) {
            return;
        }
        Element& content = *e.children[0];
        const Modifier& m = *e.modifier();
        if (m.as<HiddenModifier>()) {
            return;
        }
        if (auto o = m.as<OpacityModifier>()) {
            if (o->opacity <= 0) {
                return;
            }
            if (o->opacity >= 1) {
                build(content);
                return;
            }
            layer({o->opacity, 0, std::nullopt, e.frame}, content, e);
            return;
        }
        if (auto b = m.as<BackgroundModifier>()) {
            (void)b;
            if (e.children.size() > 1) {
                build(*e.children[1]);
            }
            build(content);
            return;
        }
        if (m.as<OverlayModifier>()) {
            build(content);
            if (e.children.size() > 1) {
                build(*e.children[1]);
            }
            return;
        }
        if (auto c = m.as<ClipShapeModifier>()) {
            bool rtl = e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
            clip(DisplayList::PushClip{c->shape.path(e.frame, rtl), c->antialiased, c->evenOdd}, e.frame, content);
            return;
        }
        if (auto c = m.as<CornerRadiusModifier>()) {
            clip(DisplayList::PushClip{Shape::roundedRectangle(c->radius).path(e.frame), c->antialiased, false},
                e.frame, content);
            return;
        }
        if (auto c = m.as<ClippedModifier>()) {
            clip(DisplayList::PushClip{rectPath(e.frame), c->antialiased, false}, e.frame, content);
            return;
        }
        if (auto s = m.as<ShadowModifier>()) {
            if (s->color.isClear()) {
                build(content);
                return;
            }
            layer({1, 0, DisplayList::Shadow{s->color, s->radius, s->x, s->y}, e.frame}, content, e);
            return;
        }
        if (auto b = m.as<BlurModifier>()) {
            if (b->radius <= 0) {
                build(content);
                return;
            }
            layer({1, b->radius, std::nullopt, e.frame}, content, e);
            return;
        }
        if (auto r = m.as<RotationModifier>()) {
            transform(about(anchorPoint(e.frame, r->anchor), AffineTransform::rotation(r->angle)), content);
            return;
        }
        if (auto s = m.as<ScaleModifier>()) {
            transform(about(anchorPoint(e.frame, s->anchor), AffineTransform::scale(s->x, s->y)), content);
            return;
        }
        build(content);
    }

    void layer(DisplayList::PushLayer push, Element& content, const Element& modified)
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
        auto bounds = transforms_ > 0 ? std::nullopt : drawingBounds(modified);
        push.bounds = bounds ? *bounds : visible_;
        out_.add(std::move(push));
        build(content);
        out_.add(DisplayList::Pop{});
    }

    void clip(DisplayList::PushClip push, const Rect& frame, Element& content)
    {
        if (!isVisible(frame)) {
            return;
        }
        out_.add(std::move(push));
        Rect saved = visible_;
        if (transforms_ == 0) {
            visible_ = visible_.intersection(frame);
        }
        build(content);
        visible_ = saved;
        out_.add(DisplayList::Pop{});
    }

    void transform(const AffineTransform& t, Element& content)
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
            build(content);
            return;
        }
        out_.add(DisplayList::PushTransform{t});
        ++transforms_;
        build(content);
        --transforms_;
        out_.add(DisplayList::Pop{});
    }

    DisplayList& out_;
    Rect visible_;
    int transforms_ = 0;
};

} // namespace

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

DisplayList DisplayListBuilder::build(Element& root, Size windowSize)
{
    DisplayList list;
    Builder(list, windowSize).build(root);
    return list;
}

} // namespace platform::ui
