#pragma once

#include <cmath>
#include <optional>

namespace vitrane::ui {

// The values from lowerBound through upperBound, both included; lowerBound is never above upperBound.
template <typename T> struct ClosedRange {
    T lowerBound;
    T upperBound;

    bool contains(const T& value) const { return !(value < lowerBound) && !(upperBound < value); }
    bool operator==(const ClosedRange&) const = default;
};

// The value range of a slider or stepper from its two ends; none when the start is above the end
// or either is NaN.
inline std::optional<ClosedRange<double>> valueRange(double rangeStart, double rangeEnd)
{
    if (std::isnan(rangeStart) || std::isnan(rangeEnd) || rangeStart > rangeEnd)
        return std::nullopt;
    return ClosedRange<double>{rangeStart, rangeEnd};
}

} // namespace vitrane::ui
