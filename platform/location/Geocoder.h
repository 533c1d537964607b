#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/Location.h"

namespace platform {

// What a geocoder knows of a place.
struct Placemark {
    std::optional<std::string> isoCountryCode;
    std::optional<std::string> locality;
};

// Turns a location into the places there (reverse geocoding). The system has
// no service of its own for this; a host that has one supplies an adapter.
class Geocoder {
public:
    // The placemarks, or the error's description; on the main queue.
    using Completion = std::function<void(std::vector<Placemark> placemarks, std::optional<std::string> error)>;

    virtual ~Geocoder() = default;
    virtual void reverseGeocode(const Location& location, Completion completion) = 0;
};

} // namespace platform
