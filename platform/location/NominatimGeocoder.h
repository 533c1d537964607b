#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/location/Geocoder.h"

namespace platform {

// Reverse geocoding by a Nominatim-compatible web service, through geocode-glib: a request is
// "<base address>/reverse?lat=…&lon=…" with the contact address and the program's name as its
// user agent, and its answer (parsed by geocode-glib) is one placemark. geocode-glib keeps each
// answer in the user's cache folder ("geocode-glib"), so a kiosk that stays put asks once.
// Requests run one after another on a queue of the geocoder's own; completions on the main queue.
class NominatimGeocoder final : public Geocoder {
public:
    // The address must be https, or http to this computer (127.0.0.1, ::1, localhost); any other
    // makes every request fail with `addressProblem()`'s text.
    explicit NominatimGeocoder(std::string baseAddress, std::string contactEmail = {});
    ~NominatimGeocoder() override;

    void reverseGeocode(const Location& location, Completion completion) override;

    // Why the base address cannot be used; nothing when it can.
    static std::optional<std::string> addressProblem(const std::string& baseAddress);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
