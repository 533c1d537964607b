#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/location/LocationProvider.h"
#include "platform/reactive/ObservableObject.h"

namespace platform {
class DispatchSourceTimer;
}

namespace vitrane::app {

// The device's location for the application: asks for authorisation once, fetches a location
// with a time-out so a launch task can wait for it, and keeps the last one for the requests that
// carry coordinates. Main thread only (calls from elsewhere are moved there); the time-out runs
// on the platform clock.
class LocationManager final : public platform::ObservableObject {
public:
    static constexpr double locationCheckTimeoutSeconds = 10.0;

    // The system's location service unless another is given.
    explicit LocationManager(std::shared_ptr<platform::LocationProvider> provider = nullptr);
    ~LocationManager() override;
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // The last location received; nothing until one arrives.
    const std::optional<platform::Location>& currentLocation() const { return currentLocation_; }
    // The status last read from the service; observed by the administration window. Every
    // assignment is announced to the observers, an unchanged value too.
    platform::Published<platform::LocationAuthorizationStatus> authorizationStatus{
        this, platform::LocationAuthorizationStatus::notDetermined};

    // Reads the service's status and publishes it; asks for use at any time while it is not
    // determined (each call asks again: the user may not have answered yet).
    void requestAuthorizationIfNeeded();
    // True when a location arrived, false when none could be had (services off, authorisation
    // denied, an error, or 10 s without one). Called once, on the main thread. A call while an
    // update is under way starts nothing and is answered with that update's outcome.
    void updateLocation(std::function<void(bool)> completion);

    // What the service reports.
    void locationsReceived(const std::vector<platform::Location>& locations);
    void failed(const platform::LocationError& error);
    void authorizationChanged(platform::LocationAuthorizationStatus status);
    // The time-out fired: a failure of the domain "LocationCheck", code -1.
    void locationCheckTimeout();

private:
    void startUpdate(std::function<void(bool)> completion);
    void finish(bool found);
    void cancelTimer();

    std::shared_ptr<platform::LocationProvider> provider_;
    std::optional<platform::Location> currentLocation_;
    std::unique_ptr<platform::DispatchSourceTimer> locationCheckTimeoutTimer_;
    // The completions of the update under way: its own first, then those of later callers.
    std::vector<std::function<void(bool)>> locationFoundCallbacks_;
    // Lets work queued for the main thread find out that the manager has gone.
    std::shared_ptr<LocationManager*> self_;
};

} // namespace vitrane::app
