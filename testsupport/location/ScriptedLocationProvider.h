#pragma once

#include <optional>
#include <vector>

#include "platform/location/LocationProvider.h"

namespace testsupport {

// A location service whose answers the test gives: the status, whether the service exists,
// locations and errors, each delivered at once on the calling thread (the tests' main thread).
// Records what was asked of it.
class ScriptedLocationProvider final : public platform::LocationProvider {
public:
    struct Requests {
        int whenInUse = 0;
        int always = 0;
        int starts = 0;
        int stops = 0;
    };

    explicit ScriptedLocationProvider(
        platform::LocationAuthorizationStatus status = platform::LocationAuthorizationStatus::notDetermined)
        : status_(status)
    {
    }

    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    std::optional<platform::Location> lastLocation() const override { return last_; }
    platform::LocationAuthorizationStatus authorizationStatus() const override { return status_; }
    void requestWhenInUseAuthorization() override { ++requests_.whenInUse; }
    void requestAlwaysAuthorization() override { ++requests_.always; }
    bool locationServicesEnabled() const override { return enabled_; }
    void startUpdatingLocation() override
    {
        ++requests_.starts;
        updating_ = true;
    }
    void stopUpdatingLocation() override
    {
        ++requests_.stops;
        updating_ = false;
    }

    const Requests& requests() const { return requests_; }
    bool isUpdating() const { return updating_; }
    void setServicesEnabled(bool enabled) { enabled_ = enabled; }
    // Changes the status without telling anyone (as a setting changed elsewhere).
    void setStatus(platform::LocationAuthorizationStatus status) { status_ = status; }
    // Changes the status and tells the handler.
    void answerAuthorization(platform::LocationAuthorizationStatus status)
    {
        status_ = status;
        if (handlers_.authorizationChanged)
            handlers_.authorizationChanged(status);
    }
    // Delivered only while updating, as the service does.
    void deliver(const std::vector<platform::Location>& locations)
    {
        if (!locations.empty())
            last_ = locations.back();
        if (updating_ && handlers_.locationsUpdated)
            handlers_.locationsUpdated(locations);
    }
    void fail(const platform::LocationError& error)
    {
        if (updating_ && handlers_.failed)
            handlers_.failed(error);
    }

private:
    Handlers handlers_;
    platform::LocationAuthorizationStatus status_;
    std::optional<platform::Location> last_;
    bool enabled_ = true;
    bool updating_ = false;
    Requests requests_;
};

} // namespace testsupport
