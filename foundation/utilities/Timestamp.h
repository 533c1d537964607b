#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace foundation {

// A point in time as seconds since 1970-01-01T00:00:00Z.
struct Timestamp {
    // The two reference points of a time value: 1970-01-01T00:00:00Z and now.
    // (Not `unix`: GNU mode predefines that name as a macro.)
    enum class Since { unixEpoch, now };

    double timestamp = 0;

    // The current time, from the clock in force.
    Timestamp();
    explicit Timestamp(double secondsSince1970)
        : timestamp(secondsSince1970)
    {
    }

    // Whole seconds (the fraction dropped) times 1000; for finite timestamps above -1.
    std::uint64_t milliseconds() const;

    // "2024-05-01 13:45:12 +0000"
    std::string description() const { return string(timestamp); }
    static std::string string(double secondsSince1970);

    bool operator==(const Timestamp& other) const { return timestamp == other.timestamp; }
    std::partial_ordering operator<=>(const Timestamp& other) const { return timestamp <=> other.timestamp; }
    Timestamp operator+(double seconds) const { return Timestamp(timestamp + seconds); }
    Timestamp operator-(double seconds) const { return Timestamp(timestamp - seconds); }

    // Durations in seconds, multiplied in 64-bit integers.
    static double seconds(std::int64_t count) { return static_cast<double>(count); }
    static double minutes(std::int64_t count) { return static_cast<double>(count * 60); }
    static double hours(std::int64_t count) { return static_cast<double>(count * 60 * 60); }
    static double days(std::int64_t count) { return static_cast<double>(count * 24 * 60 * 60); }
};

} // namespace foundation
