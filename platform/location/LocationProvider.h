#pragma once

#include <functional>
#include <memory>
#include <optional>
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

// The device's location service: its most recently determined location, the
// authorisation to learn it, and updates. Handlers run on the main queue; the
// other operations may be called from any thread.
class LocationProvider {
public:
    struct Handlers {
        std::function<void(LocationAuthorizationStatus)> authorizationChanged;
        // Only while updates are started.
        std::function<void(const std::vector<Location>&)> locationsUpdated;
    };

    virtual ~LocationProvider() = default;

    virtual void setHandlers(Handlers handlers) = 0;
    // Nothing until a location has been determined.
    virtual std::optional<Location> lastLocation() const = 0;
    virtual LocationAuthorizationStatus authorizationStatus() const = 0;
    // Asks for use while the program runs; the answer arrives as a change.
    virtual void requestWhenInUseAuthorization() = 0;
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

    // The system's service (GeoClue on the system bus).
    static std::shared_ptr<LocationProvider> makeDefault();
};

} // namespace platform
