#include "platform/ui/input/HitTester.h"

#include <cmath>

#include <algorithm>

#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/render/DisplayListBuilder.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace platform::ui {

namespace {

Point anchorPoint(const Rect& frame, UnitPoint u)
{
    return {frame.minX() + u.x * frame.width(), frame.minY() + u.y * frame.height()};
}

AffineTransform about(Point anchor, const AffineTransform& t)
{
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .then(t)
        .then(AffineTransform::translation(anchor.x, anchor.y));
}

Element* hitElement(Element& e, Point p);

// A view squashed flat or transformed by values that are not numbers is not
// drawn, so it takes no taps either.
Element* hitThrough(const AffineTransform& t, Element& content, Point p)
{
    const double det = t.a * t.d - t.b * t.c;
    if (!std::isfinite(det) || std::abs(det) < 1e-12 || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
        return nullptr;
    }
    return hitElement(content, t.inverted().apply(p));
}

Element* hitChildren(Element& e, Point p)
{
    if (DisplayListBuilder::paintsInTreeOrder(e)) {
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) {
            if (*it) {
                if (Element* h = hitElement(**it, p)) {
                    return h;
                }
            }
        }
        return nullptr;
    }
    auto order = DisplayListBuilder::paintOrder(e);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (Element* h = hitElement(**it, p)) {
            return h;
        }
    }
    return nullptr;
}

Element* hitModified(Element& e, Point p)
{
    if (e.children.empty()) {
        return nullptr;
    }
    Element& content = *e.children[0];
    const Modifier& m = *e.modifier();
    if (m.as<HiddenModifier>()) {
        return nullptr;
    }
    if (auto a = m.as<AllowsHitTestingModifier>(); a && !a->enabled) {
        return nullptr;
    }
    if (auto o = m.as<OpacityModifier>(); o && o->opacity <= 0) {
        return nullptr;
    }
    bool rtl = e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
    if (auto c = m.as<ClipShapeModifier>()) {
        return c->shape.path(e.frame, rtl).contains(p, c->evenOdd) ? hitElement(content, p) : nullptr;
    }
    if (auto c = m.as<CornerRadiusModifier>()) {
        return Shape::roundedRectangle(c->radius).path(e.frame).contains(p) ? hitElement(content, p) : nullptr;
    }
    if (m.as<ClippedModifier>()) {
        return e.frame.contains(p) ? hitElement(content, p) : nullptr;
    }
    if (auto s = m.as<ContentShapeModifier>()) {
        if (!s->shape.path(e.frame, rtl).contains(p)) {
            return nullptr;
        }
        Element* inner = hitElement(content, p);
        return inner ? inner : &e;
    }
    if (auto r = m.as<RotationModifier>()) {
        AffineTransform t = about(anchorPoint(e.frame, r->anchor), AffineTransform::rotation(r->angle));
        return hitThrough(t, content, p);
    }
    if (auto s = m.as<ScaleModifier>()) {
        AffineTransform t = about(anchorPoint(e.frame, s->anchor), AffineTransform::scale(s->x, s->y));
        return hitThrough(t, content, p);
    }
    if (m.as<OverlayModifier>()) {
        if (e.children.size() > 1) {
            if (Element* h = hitElement(*e.children[1], p)) {
                return h;
            }
        }
        return hitElement(content, p);
    }
    if (m.as<BackgroundModifier>()) {
        if (Element* h = hitElement(content, p)) {
            return h;
        }
        return e.children.size() > 1 ? hitElement(*e.children[1], p) : nullptr;
    }
    return hitElement(content, p);
}

Element* hitElement(Element& e, Point p)
{
    switch (e.kind()) {
    case ViewKind::empty:
    case ViewKind::spacer:
        return nullptr;
    case ViewKind::fill:
    case ViewKind::canvas:
    case ViewKind::nativeHost:
    case ViewKind::text:
    case ViewKind::image:
    case ViewKind::divider:
        return e.frame.contains(p) ? &e : nullptr;
    case ViewKind::shape: {
        bool rtl = e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
        return e.node->as<ShapePayload>().shape.path(e.frame, rtl).contains(p) ? &e : nullptr;
    }
    case ViewKind::scrollView:
        if (!e.frame.contains(p)) {
            // Content drawn beyond unclipped bounds takes taps there as well.
            return e.environment.get<ScrollClipDisabledKey>() ? hitChildren(e, p) : nullptr;
        }
        // The scroll view itself catches points between its content (for dragging).
        if (Element* h = hitChildren(e, p)) {
            return h;
        }
        return &e;
    case ViewKind::viewThatFits:
        if (e.selection() >= 0 && static_cast<std::size_t>(e.selection()) < e.children.size()) {
            return hitElement(*e.children[static_cast<std::size_t>(e.selection())], p);
        }
        return nullptr;
    case ViewKind::modified:
        return hitModified(e, p);
    case ViewKind::stack:
    case ViewKind::group:
    case ViewKind::section:
    case ViewKind::geometryReader:
    case ViewKind::grid:
    case ViewKind::anyView:
    case ViewKind::component:
    case ViewKind::customLayout:
        return hitChildren(e, p);
    }
    return nullptr;
}

} // namespace

Element* HitTester::hit(Element& root, Point point, std::vector<Element*>* path)
{
    Element* leaf = hitElement(root, point);
    if (path) {
        path->clear();
        // A presented surface hangs below its presenter, but what is presented takes its events
        // alone: the presenter's own gestures and scroll views lie outside it.
        for (Element* e = leaf; e; e = e == &root ? nullptr : e->parent) {
            path->push_back(e);
        }
    }
    return leaf;
}

bool HitTester::isEnabled(const std::vector<Element*>& path, const Element* target)
{
    for (const Element* e : path) {
        if (auto d = e->modifierAs<DisabledModifier>(); d && d->disabled) {
            return false;
        }
        if (e == target) {
            return !e->environment.get<DisabledKey>();
        }
    }
    return false;
}

} // namespace platform::ui
