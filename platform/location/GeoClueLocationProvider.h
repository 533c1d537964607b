#pragma once

#include <memory>
#include <string>

#include "platform/location/LocationProvider.h"

namespace platform {

// The location service of a Linux system: GeoClue over D-Bus. GeoClue tells a
// location only to a running client, so asking for authorisation (or
// starting updates) makes and starts one; it runs until the provider goes.
// A client that starts means authorised when in use; a refusal (or no
// GeoClue at all) means denied; until the service first answers the status
// is not determined. No bus or no GeoClue also turns the service off
// (`locationServicesEnabled`). Bus calls run on a queue of the provider's
// own and time out after two seconds; handlers run on the main queue.
class GeoClueLocationProvider final : public LocationProvider {
public:
    // `busAddress`: the system bus when empty. `desktopId` names the program
    // to GeoClue's agent (the bundle identifier when empty).
    explicit GeoClueLocationProvider(std::string busAddress = {}, std::string desktopId = {});
    ~GeoClueLocationProvider() override;

    void setHandlers(Handlers handlers) override;
    std::optional<Location> lastLocation() const override;
    LocationAuthorizationStatus authorizationStatus() const override;
    void requestWhenInUseAuthorization() override;
    bool locationServicesEnabled() const override;
    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
