#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace platform {

// A point on the monotonic clock in force (platform::Clock::current()), or "never".
class DispatchTime {
public:
    static DispatchTime now();
    static DispatchTime distantFuture() { return DispatchTime(kNever); }
    static DispatchTime fromUptime(std::chrono::nanoseconds uptime) { return DispatchTime(uptime.count()); }
    static DispatchTime inSeconds(double seconds);

    bool isDistantFuture() const { return nanos_ == kNever; }
    std::chrono::nanoseconds uptime() const { return std::chrono::nanoseconds(nanos_); }

    // Saturating: anything past the representable range is "never".
    DispatchTime operator+(std::chrono::nanoseconds delta) const;
    DispatchTime advanced(double seconds) const;

    auto operator<=>(const DispatchTime&) const = default;

private:
    static constexpr std::int64_t kNever = INT64_MAX;
    explicit DispatchTime(std::int64_t nanos)
        : nanos_(nanos)
    {
    }
    std::int64_t nanos_ = 0;
};

// Converts seconds (possibly huge, negative or not finite) to a duration that
// never overflows: NaN and negative give 0, too large gives the maximum.
std::chrono::nanoseconds secondsToNanoseconds(double seconds);

} // namespace platform
