#include "storefinder/autostore/Store.h"

#include "foundation/coding/Coding.h"
#include "storefinder/autostore/StoreImage.h"

namespace vendrel::autostore {

Store::Store(std::string storeName, double latitude, double longitude, std::optional<std::string> storeNumber,
    std::optional<std::string> city, std::optional<std::string> country, std::optional<AdditionalInfo> additionalInfo,
    std::optional<std::string> distanceFromCurrentLocation, std::optional<std::string> storeImageURLString)
    : storeName_(std::move(storeName))
    , latitude_(latitude)
    , longitude_(longitude)
    , id_(foundation::UUID::random())
    , storeNumber_(std::move(storeNumber))
    , city_(std::move(city))
    , country_(std::move(country))
    , additionalInfo_(std::move(additionalInfo))
    , distanceFromCurrentLocation_(std::move(distanceFromCurrentLocation))
    , storeImageURLString_(std::move(storeImageURLString))
{
    if (!storeImageURLString_ && storeNumber_) {
        storeImageURLString_ = autostore::storeImageURLString(*storeNumber_);
    }
}

bool Store::operator==(const Store& other) const
{
    return storeName_ == other.storeName_ && latitude_ == other.latitude_ && longitude_ == other.longitude_
        && id_ == other.id_ && storeNumber_ == other.storeNumber_ && city_ == other.city_ && country_ == other.country_
        && additionalInfo_ == other.additionalInfo_
        && distanceFromCurrentLocation_ == other.distanceFromCurrentLocation_
        && storeImageURLString_ == other.storeImageURLString_;
}

const foundation::coding::RecordCoding<Store>& Store::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Store> table(required("storeName", &Store::storeName_),
        required("latitude", &Store::latitude_), required("longitude", &Store::longitude_), required("id", &Store::id_),
        optional("storeNumber", &Store::storeNumber_), optional("city", &Store::city_),
        optional("country", &Store::country_), optional("additionalInfo", &Store::additionalInfo_),
        optional("distanceFromCurrentLocation", &Store::distanceFromCurrentLocation_),
        optional("storeImageURLString", &Store::storeImageURLString_));
    return table;
}

} // namespace vendrel::autostore
