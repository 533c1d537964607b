#pragma once

#include <chrono>
#include <string>

namespace platform {

// A point on the Earth in degrees, north and east positive.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    // Latitude in [-90, 90] and longitude in [-180, 180] (NaN is neither).
    bool isValid() const;
    bool operator==(const Coordinate&) const = default;
};

// The great-circle distance in metres (haversine on a sphere of the Earth's
// mean radius).
double distanceInMetres(const Coordinate& from, const Coordinate& to);

inline constexpr double earthMeanRadiusMetres = 6'371'008.8;

// A determined position of the device.
struct Location {
    Coordinate coordinate;
    double horizontalAccuracy = -1; // metres; negative: unknown
    std::chrono::system_clock::time_point timestamp;

    double distanceFrom(const Location& other) const { return distanceInMetres(coordinate, other.coordinate); }
    // "<+48.85660000,+2.35220000> +/- 10.00m @ 2026-12-15T07:37:53Z"
    std::string description() const;
    bool operator==(const Location&) const = default;
};

} // namespace platform
