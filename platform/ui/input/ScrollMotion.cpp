#include "platform/ui/input/ScrollMotion.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// How quickly coasting content slows down (per second) and how stiffly it comes back from past
// an edge.
constexpr double coastFriction = 4;
constexpr double reboundFriction = 20;
// Slower than this (points a second) the content rests.
constexpr double coastRestSpeed = 1;
// The farthest content runs on past an edge.
constexpr double coastMaximumOvershoot = 100;

} // namespace

double wheelNotchDistance(double visibleLength)
{
    return std::pow(std::max(0.0, visibleLength), 2.0 / 3.0);
}

double wheelGlideProgress(double elapsed)
{
    const double left = 1 - std::clamp(elapsed / wheelGlideDuration, 0.0, 1.0);
    return 1 - left * left * left;
}

double wheelGlideOffset(double from, double to, double progress)
{
    if (progress >= 1) {
        return to;
    }
    return from + std::trunc((to - from) * std::max(0.0, progress));
}

Coast::Position Coast::at(double elapsed) const
{
    const double top = std::max(0.0, maximum);
    const double from = std::clamp(origin, 0.0, top);
    const double speed = std::abs(velocity);
    if (!(speed > coastRestSpeed) || !std::isfinite(velocity)) {
        return {from, 0, true};
    }
    const double t = std::max(0.0, elapsed);
    const double restAt = std::log(speed / coastRestSpeed) / coastFriction;
    const auto freeAt
        = [&](double time) { return from + velocity / coastFriction * (1 - std::exp(-coastFriction * time)); };
    // Where it would reach the edge it heads for, if before it rests.
    const double edge = velocity > 0 ? top : 0;
    const double toEdge = edge - from;
    const double fraction = toEdge * coastFriction / velocity; // share of the whole run left to the edge
    const double travelled = (speed - coastRestSpeed) / speed; // share of it run when it rests
    if (fraction >= travelled) {
        return t >= restAt ? Position{std::clamp(freeAt(restAt), 0.0, top), 0, true}
                           : Position{std::clamp(freeAt(t), 0.0, top), 0, false};
    }
    const double hitAt = -std::log(1 - fraction) / coastFriction;
    if (t < hitAt) {
        return {std::clamp(freeAt(t), 0.0, top), 0, false};
    }
    if (!bounces) {
        return {edge, 0, true};
    }
    // Past the edge it runs on at the speed it came with and springs back without swinging over.
    const double peakSpeed = coastMaximumOvershoot * reboundFriction * std::exp(1.0);
    const double hitSpeed = std::copysign(std::min(speed * std::exp(-coastFriction * hitAt), peakSpeed), velocity);
    const double since = t - hitAt;
    const double past = hitSpeed * since * std::exp(-reboundFriction * since);
    if (since > 1 / reboundFriction && std::abs(past) < 0.5) {
        return {edge, 0, true};
    }
    return {edge, past, false};
}

} // namespace platform::ui
