#include "storefinder/autostore/StoreFinderData.h"

#include "platform/location/Geocoder.h"
#include "platform/location/LocationProvider.h"
#include "storefinder/core/StandardOutput.h"

namespace vendrel::autostore {

std::shared_ptr<StoreFinderData> StoreFinderData::make(
    std::shared_ptr<platform::LocationProvider> locationManager, std::shared_ptr<platform::Geocoder> geocoder)
{
    if (!locationManager) {
        locationManager = platform::LocationProvider::makeDefault();
    }
    if (!geocoder) {
        geocoder = platform::Geocoder::makeDefault();
    }
    auto data = std::make_shared<StoreFinderData>(Token{}, locationManager, std::move(geocoder));
    std::weak_ptr<StoreFinderData> weak = data;
    locationManager->setHandlers({
        .authorizationChanged = {},
        .locationsUpdated =
            [weak](const std::vector<platform::Location>& locations) {
                if (auto self = weak.lock()) {
                    self->locationManagerDidUpdateLocations(locations);
                }
            },
    });
    locationManager->requestWhenInUseAuthorization();
    locationManager->startUpdatingLocation();
    return data;
}

StoreFinderData::StoreFinderData(
    Token, std::shared_ptr<platform::LocationProvider> locationManager, std::shared_ptr<platform::Geocoder> geocoder)
    : locationManager_(std::move(locationManager))
    , geocoder_(std::move(geocoder))
{
}

// Its handlers hold the finder data weakly; only the updates need stopping.
StoreFinderData::~StoreFinderData()
{
    locationManager_->stopUpdatingLocation();
}

void StoreFinderData::locationManagerDidUpdateLocations(const std::vector<platform::Location>& locations)
{
    if (locations.empty() || !geocoder_) {
        return;
    }
    if (geocoding_) {
        waiting_ = locations.back(); // only the newest waits
        return;
    }
    geocode(locations.back());
}

void StoreFinderData::geocode(const platform::Location& location)
{
    geocoding_ = true;
    std::weak_ptr<StoreFinderData> weak = weak_from_this();
    geocoder_->reverseGeocode(
        location, [weak](std::vector<platform::Placemark> placemarks, std::optional<std::string> error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->geocoding_ = false;
            if (error) {
                printLine("Reverse geocoding failed with error: " + *error);
            } else if (!placemarks.empty() && placemarks.front().isoCountryCode) {
                self->currentCountry = placemarks.front().isoCountryCode;
            }
            if (self->waiting_) {
                auto next = *self->waiting_;
                self->waiting_.reset();
                self->geocode(next);
            }
        });
}

} // namespace vendrel::autostore
