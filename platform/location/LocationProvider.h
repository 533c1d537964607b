#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/Location.h"

namespace platform {

// Whether the program may learn the device's location; the numbers are the
// platform's own.
enum class LocationAuthorizationStatus {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorizedAlways = 3,
    authorizedWhenInUse = 4,
};

// Why a location could not be had. Errors of the location service carry its domain; code
// `locationUnknown` there means no location is known yet and the service goes on trying.
struct LocationError {
    std::string domain{};
    int code = 0;
    std::string description{};

    static constexpr const char* serviceDomain = "LocationErrorDomain";
    static constexpr int locationUnknown = 0;
    static constexpr int denied = 1;
    bool operator==(const LocationError&) const = default;
};

// The device's location service: its most recently determined location, the
// authorisation to learn it, and updates. Handlers run on the main queue; the
// other operations may be called from any thread.
class LocationProvider {
public:
    struct Handlers {
        std::function<void(LocationAuthorizationStatus)> authorizationChanged{};
        // Only while updates are started.
        std::function<void(const std::vector<Location>&)> locationsUpdated{};
        // Only while updates are started.
        std::function<void(const LocationError&)> failed{};
    };

    virtual ~LocationProvider() = default;

    virtual void setHandlers(Handlers handlers) = 0;
    // Nothing until a location has been determined.
    virtual std::optional<Location> lastLocation() const = 0;
    virtual LocationAuthorizationStatus authorizationStatus() const = 0;
    // Asks for use while the program runs; the answer arrives as a change.
    virtual void requestWhenInUseAuthorization() = 0;
    // Asks for use at any time; services that know no difference ask for use while running.
    virtual void requestAlwaysAuthorization() { requestWhenInUseAuthorization(); }
    // False when the device has no location service at all.
    virtual bool locationServicesEnabled() const { return true; }
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

    // The system's service (GeoClue on the system bus).
    static std::shared_ptr<LocationProvider> makeDefault();
};

} // namespace platform
