#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/location/Location.h"

namespace platform {

// What a geocoder knows of a place.
struct Placemark {
    std::optional<std::string> isoCountryCode;
    std::optional<std::string> locality;
};

// Turns a location into the places there (reverse geocoding).
class Geocoder {
public:
    // The placemarks, or the error's description; on the main queue.
    using Completion = std::function<void(std::vector<Placemark> placemarks, std::optional<std::string> error)>;

    virtual ~Geocoder() = default;
    virtual void reverseGeocode(const Location& location, Completion completion) = 0;

    // The system's geocoder: a Nominatim-compatible service (NominatimGeocoder) at the address the
    // standard defaults suite holds under `serviceKey`, with the contact address under
    // `contactKey`. No service is built in (none may be asked without its operator's consent):
    // while the setting is absent or not a valid address, every request fails, saying so.
    static std::shared_ptr<Geocoder> makeDefault();
    static constexpr std::string_view serviceKey = "ReverseGeocodingServiceURL";
    static constexpr std::string_view contactKey = "ReverseGeocodingContactEmail";
};

} // namespace platform
