#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

// The pace of an animation over its duration.
enum class TimingCurve : std::uint8_t {
    standard, // the runtime's default animation
    easeIn,
    easeOut,
    easeInOut,
    linear,
};

// A spring: how long one oscillation takes, how quickly it settles (1 is critically damped) and
// over how long a change of these values blends into a running spring.
struct Spring {
    double response = 0.55;
    double dampingFraction = 0.825;
    double blendDuration = 0;

    friend bool operator==(const Spring&, const Spring&) = default;
};

// How a change is animated: a timing curve of some duration or a spring, after a delay.
class Animation {
public:
    // The curve's own duration when none is given.
    static constexpr double standardDuration = 0.35;

    static Animation standard() { return Animation(TimingCurve::standard, std::nullopt); }
    static Animation easeIn(std::optional<double> duration = std::nullopt) { return {TimingCurve::easeIn, duration}; }
    static Animation easeOut(std::optional<double> duration = std::nullopt) { return {TimingCurve::easeOut, duration}; }
    static Animation easeInOut(std::optional<double> duration = std::nullopt)
    {
        return {TimingCurve::easeInOut, duration};
    }
    static Animation linear(std::optional<double> duration = std::nullopt) { return {TimingCurve::linear, duration}; }
    static Animation spring(Spring spring);

    // The same animation starting the given number of seconds later.
    Animation delayed(double seconds) const;

    // Absent for a spring, which paces itself.
    std::optional<TimingCurve> curve() const { return spring_ ? std::nullopt : std::optional<TimingCurve>(curve_); }
    const std::optional<Spring>& springParameters() const { return spring_; }
    // The given duration; absent when the curve keeps its own (standardDuration) or for a spring.
    std::optional<double> duration() const { return duration_; }
    double delay() const { return delay_; }

    friend bool operator==(const Animation&, const Animation&) = default;
    // "easeIn(2) delay 0.3", "spring(0.55, 0.825, 0)", "standard".
    std::string description() const;

private:
    Animation(TimingCurve curve, std::optional<double> duration)
        : curve_(curve)
        , duration_(duration)
    {
    }

    TimingCurve curve_ = TimingCurve::standard;
    std::optional<double> duration_;
    std::optional<Spring> spring_;
    double delay_ = 0;
};

} // namespace platform::ui
