#include "platform/ui/graphics/Animation.h"

#include <cmath>
#include <limits>

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

namespace {

constexpr double pi = 3.14159265358979323846;
// A spring that never comes to rest (no damping) stops here.
constexpr double longestSpring = 10;
constexpr double restTolerance = 1e-3;

struct Bezier {
    double x1, y1, x2, y2;

    static double coordinate(double t, double p1, double p2)
    {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    }
    static double slope(double t, double p1, double p2)
    {
        double u = 1 - t;
        return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
    }
    // y at the point whose x is `x` (x grows with t for every curve used here).
    double at(double x) const
    {
        double t = x;
        for (int i = 0; i < 8; ++i) {
            double error = coordinate(t, x1, x2) - x;
            double d = slope(t, x1, x2);
            if (std::abs(error) < 1e-7 || std::abs(d) < 1e-6) {
                break;
            }
            t = std::clamp(t - error / d, 0.0, 1.0);
        }
        // Bisection finishes what Newton's method could not.
        double lo = 0, hi = 1;
        for (int i = 0; i < 40 && std::abs(coordinate(t, x1, x2) - x) > 1e-7; ++i) {
            t = (lo + hi) / 2;
            (coordinate(t, x1, x2) < x ? lo : hi) = t;
        }
        return coordinate(t, y1, y2);
    }
};

Bezier bezierOf(TimingCurve curve)
{
    switch (curve) {
    case TimingCurve::easeIn:
        return {0.42, 0, 1, 1};
    case TimingCurve::easeOut:
        return {0, 0, 0.58, 1};
    case TimingCurve::linear:
        return {1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3};
    case TimingCurve::standard:
    case TimingCurve::easeInOut:
        break;
    }
    return {0.42, 0, 0.58, 1};
}

// The position of a spring released at 0 towards 1, `t` seconds later.
double springPosition(const Spring& spring, double t)
{
    double omega = 2 * pi / spring.response;
    double zeta = std::max(0.0, finiteOr(spring.dampingFraction, 0.0));
    if (std::abs(zeta - 1) < 1e-6) {
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    }
    if (zeta < 1) {
        double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    double root = std::sqrt(zeta * zeta - 1);
    double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

bool springIsInstant(const Spring& spring)
{
    return !(spring.response > 0) || !std::isfinite(spring.response);
}

// The time after which the spring stays within the tolerance of its target.
double springRestTime(const Spring& spring)
{
    if (springIsInstant(spring)) {
        return 0;
    }
    constexpr double step = 1.0 / 240;
    double lastOut = 0;
    for (double t = step; t <= longestSpring; t += step) {
        if (std::abs(1 - springPosition(spring, t)) >= restTolerance) {
            lastOut = t;
        }
    }
    return std::min(longestSpring, lastOut + step);
}

} // namespace

Animation Animation::spring(Spring spring)
{
    Animation animation(TimingCurve::standard, std::nullopt);
    animation.spring_ = spring;
    return animation;
}

Animation Animation::delayed(double seconds) const
{
    Animation animation = *this;
    animation.delay_ = seconds;
    return animation;
}

Animation Animation::repeatCount(int count, bool autoreverses) const
{
    Animation animation = *this;
    animation.runs_ = std::max(1, count);
    animation.autoreverses_ = autoreverses;
    return animation;
}

Animation Animation::repeatForever(bool autoreverses) const
{
    Animation animation = *this;
    animation.runs_.reset();
    animation.autoreverses_ = autoreverses;
    return animation;
}

namespace {

double cycleDuration(const std::optional<Spring>& spring, TimingCurve curve, std::optional<double> duration)
{
    (void)curve;
    if (spring) {
        return springRestTime(*spring);
    }
    double d = duration.value_or(Animation::standardDuration);
    return std::isfinite(d) && d > 0 ? d : 0;
}

} // namespace

double Animation::totalDuration() const
{
    double delay = std::isfinite(delay_) && delay_ > 0 ? delay_ : 0;
    double cycle = cycleDuration(spring_, curve_, duration_);
    if (cycle <= 0) {
        return delay;
    }
    if (!runs_) {
        return infinity;
    }
    return delay + cycle * *runs_;
}

double Animation::fraction(double elapsed, double totalDuration) const
{
    double delay = std::isfinite(delay_) && delay_ > 0 ? delay_ : 0;
    if (!(elapsed >= delay)) {
        return 0;
    }
    if (std::isfinite(totalDuration) && elapsed >= totalDuration) {
        return 1;
    }
    double cycle = std::isfinite(totalDuration) && runs_ ? (totalDuration - delay) / *runs_
                                                         : cycleDuration(spring_, curve_, duration_);
    if (!(cycle > 0)) {
        return 1;
    }
    double t = elapsed - delay;
    double turn = std::floor(t / cycle);
    double local = t - turn * cycle;
    double value = spring_ ? springPosition(*spring_, local) : bezierOf(curve_).at(local / cycle);
    bool backwards = autoreverses_ && std::fmod(turn, 2.0) == 1.0;
    return backwards ? 1 - value : value;
}

std::string Animation::description() const
{
    std::string text;
    if (spring_) {
        text = "spring(" + formatNumber(spring_->response) + ", " + formatNumber(spring_->dampingFraction) + ", "
            + formatNumber(spring_->blendDuration) + ")";
    } else {
        static constexpr const char* names[] = {"standard", "easeIn", "easeOut", "easeInOut", "linear"};
        text = names[static_cast<std::size_t>(curve_)];
        if (duration_)
            text += "(" + formatNumber(*duration_) + ")";
    }
    if (delay_ != 0)
        text += " delay " + formatNumber(delay_);
    std::string reverses = autoreverses_ ? "true" : "false";
    if (!runs_) {
        text += " repeatForever(autoreverses: " + reverses + ")";
    } else if (*runs_ != 1) {
        text += " repeatCount(" + std::to_string(*runs_) + ", autoreverses: " + reverses + ")";
    }
    return text;
}

} // namespace platform::ui
