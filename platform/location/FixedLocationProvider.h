#pragma once

#include <memory>
#include <mutex>

#include "platform/location/LocationProvider.h"

namespace platform {

// A location service that knows its place from whoever made it: a kiosk set
// up at a known address, or a test. A request for authorisation is answered
// with the given answer; setting the location delivers it to a started
// update. Handlers run on the main queue.
class FixedLocationProvider final : public LocationProvider {
public:
    explicit FixedLocationProvider(std::optional<Location> location = std::nullopt,
        LocationAuthorizationStatus answer = LocationAuthorizationStatus::authorizedWhenInUse,
        LocationAuthorizationStatus initial = LocationAuthorizationStatus::notDetermined);
    ~FixedLocationProvider() override;

    void setHandlers(Handlers handlers) override;
    std::optional<Location> lastLocation() const override;
    LocationAuthorizationStatus authorizationStatus() const override;
    void requestWhenInUseAuthorization() override;
    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;

    bool isUpdating() const;
    void setLocation(std::optional<Location> location);
    void setAuthorizationStatus(LocationAuthorizationStatus status);

private:
    struct State;
    void announceStatus(LocationAuthorizationStatus status);
    std::shared_ptr<State> state_;
};

} // namespace platform
