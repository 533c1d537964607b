#include "platform/ui/runtime/Motion.h"

#include "platform/ui/runtime/Element.h"

namespace platform::ui {

Track Track::make(MotionValue from, MotionValue to, const Animation& animation, double now, const Track* running)
{
    Track track;
    track.to = to;
    track.animation = animation;
    track.start = now;
    track.duration = animation.totalDuration();
    track.from = running ? running->value(now) : from;
    auto spring = animation.springParameters();
    if (running && spring && spring->blendDuration > 0 && !running->finished(now)) {
        track.previous = std::make_shared<const Track>(*running);
    }
    return track;
}

MotionValue Track::value(double now) const
{
    double f = animation.fraction(now - start, duration);
    MotionValue v;
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = from[i] + (to[i] - from[i]) * f;
    }
    if (previous) {
        double blend = animation.springParameters()->blendDuration;
        double w = blend > 0 ? std::clamp((now - start) / blend, 0.0, 1.0) : 1.0;
        if (w < 1) {
            MotionValue p = previous->value(now);
            for (std::size_t i = 0; i < v.size(); ++i) {
                v[i] = p[i] + (v[i] - p[i]) * w;
            }
        }
    }
    return v;
}

bool Track::finished(double now) const
{
    if (!(now >= start + duration)) {
        return false;
    }
    return !previous || now >= start + animation.springParameters()->blendDuration;
}

double TransitionMotion::amount(double now) const
{
    double f = animation.fraction(now - start, duration);
    return insertion ? 1 - f : f;
}

bool TransitionMotion::finished(double now) const
{
    return now >= start + duration;
}

bool Motion::settle(double now)
{
    bool moving = false;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        auto& t = tracks[i];
        // A scroll's offset is let go by the runtime once it put the content at its end.
        if (t && t->finished(now) && i != static_cast<std::size_t>(MotionProperty::contentOffset)) {
            t.reset();
        }
        moving = moving || t.has_value();
    }
    if (geometry && geometry->finished(now)) {
        geometry.reset();
    }
    // A view on its way out keeps its transition: the runtime lets go of the whole view.
    if (transition && transition->insertion && transition->finished(now)) {
        transition.reset();
    }
    return moving || geometry || transition;
}

MotionValue presentedValue(const Element& e, MotionProperty p, const MotionValue& target, double now)
{
    if (e.motion()) {
        if (const auto& t = e.motion()->track(p)) {
            return t->value(now);
        }
    }
    return target;
}

double presentedScalar(const Element& e, MotionProperty p, double target, double now)
{
    if (e.motion()) {
        if (const auto& t = e.motion()->track(p)) {
            return t->value(now)[0];
        }
    }
    return target;
}

Rect presentedFrame(const Element& e, double now)
{
    if (e.motion()) {
        if (const auto& t = e.motion()->track(MotionProperty::frame)) {
            Rect r = toRect(t->value(now));
            return {r.origin, {std::max(0.0, r.size.width), std::max(0.0, r.size.height)}};
        }
    }
    return e.frame;
}

MotionValue toMotionValue(const Rect& r)
{
    return {r.minX(), r.minY(), r.width(), r.height()};
}

Rect toRect(const MotionValue& v)
{
    return {v[0], v[1], v[2], v[3]};
}

MotionValue toMotionValue(const Color& c)
{
    return {c.r, c.g, c.b, c.a};
}

Color toColor(const MotionValue& v)
{
    auto unit = [](double x) { return std::clamp(x, 0.0, 1.0); };
    return Color::rgb(unit(v[0]), unit(v[1]), unit(v[2]), unit(v[3]));
}

AffineTransform geometryTransform(
    const Rect& frame, const Rect& shown, MatchedGeometryProperties properties, UnitPoint anchor)
{
    bool size = properties != MatchedGeometryProperties::position;
    bool position = properties != MatchedGeometryProperties::size;
    double sx = size && frame.width() > 0 ? shown.width() / frame.width() : 1;
    double sy = size && frame.height() > 0 ? shown.height() / frame.height() : 1;
    Point from{frame.minX() + anchor.x * frame.width(), frame.minY() + anchor.y * frame.height()};
    Point to
        = position ? Point{shown.minX() + anchor.x * shown.width(), shown.minY() + anchor.y * shown.height()} : from;
    return AffineTransform::translation(-from.x, -from.y)
        .then(AffineTransform::scale(sx, sy))
        .then(AffineTransform::translation(to.x, to.y));
}

} // namespace platform::ui
