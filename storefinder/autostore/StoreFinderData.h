#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/Location.h"
#include "platform/reactive/ObservableObject.h"
#include "storefinder/autostore/StoreSearchResponse.h"

namespace platform {
class Geocoder;
class LocationProvider;
} // namespace platform

namespace vendrel::autostore {

// The automatic finder's model: asks for location permission, follows the
// device's location and reverse-geocodes it to a country code. Belongs to the
// main thread. Updates stop when it goes; at most one geocoding request runs,
// with only the newest location waiting behind it.
class StoreFinderData final : public platform::ObservableObject, public std::enable_shared_from_this<StoreFinderData> {
    struct Token { };

public:
    // The system's location provider and geocoder (platform::Geocoder::makeDefault, the
    // service its setting names) for those not given.
    static std::shared_ptr<StoreFinderData> make(std::shared_ptr<platform::LocationProvider> locationManager = {},
        std::shared_ptr<platform::Geocoder> geocoder = {});
    StoreFinderData(Token, std::shared_ptr<platform::LocationProvider> locationManager,
        std::shared_ptr<platform::Geocoder> geocoder);
    ~StoreFinderData() override;

    const std::shared_ptr<platform::LocationProvider>& locationManager() const { return locationManager_; }

    platform::Published<std::optional<std::string>> currentCountry{this};
    platform::Published<std::optional<platform::Location>> currentLocation{this};
    platform::Published<std::optional<StoreSearchResponse>> nearbyStores{this};

    // The location provider's update callback.
    void locationManagerDidUpdateLocations(const std::vector<platform::Location>& locations);

private:
    void geocode(const platform::Location& location);

    std::shared_ptr<platform::LocationProvider> locationManager_;
    std::shared_ptr<platform::Geocoder> geocoder_;
    bool geocoding_ = false;
    std::optional<platform::Location> waiting_;
};

} // namespace vendrel::autostore
