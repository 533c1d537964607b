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
    // The same animation run `count` times; with `autoreverses` every second run goes back.
    Animation repeatCount(int count, bool autoreverses = true) const;
    // The same animation run again and again until the value changes once more.
    Animation repeatForever(bool autoreverses = true) const;

    // Absent for a spring, which paces itself.
    std::optional<TimingCurve> curve() const { return spring_ ? std::nullopt : std::optional<TimingCurve>(curve_); }
    const std::optional<Spring>& springParameters() const { return spring_; }
    // The given duration; absent when the curve keeps its own (standardDuration) or for a spring.
    std::optional<double> duration() const { return duration_; }
    double delay() const { return delay_; }
    // How often it runs: 1 unless repeated, absent when it repeats forever.
    std::optional<int> runs() const { return runs_; }
    bool autoreverses() const { return autoreverses_; }

    // Seconds from the start to rest, delay included; infinity when it repeats forever.
    // A spring rests once it stays within a thousandth of its target (at most 10 s).
    double totalDuration() const;
    // How far from the old value to the new one the animated value is `elapsed` seconds after
    // the change (0 before and during the delay; a spring may overshoot 1), given its total
    // duration from totalDuration(). At and after the end it is 1.
    double fraction(double elapsed, double totalDuration) const;

    friend bool operator==(const Animation&, const Animation&) = default;
    // "easeIn(2) delay 0.3", "spring(0.55, 0.825, 0)", "standard", "linear(1) repeatForever(autoreverses: false)".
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
    std::optional<int> runs_ = 1;
    bool autoreverses_ = false;
};

} // namespace platform::ui
