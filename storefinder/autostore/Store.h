#pragma once

#include <optional>
#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"
#include "storefinder/autostore/RetailStore.h"

namespace vendrel::autostore {

// A store a search found: the candidate's facts, a fresh identity, the
// distance from the device as display text and the photograph's address.
class Store final : public RetailStore {
public:
    // A new random id; without an image address, a store number gives the
    // address of the store image rule. Reading a store applies no rule.
    Store(std::string storeName, double latitude, double longitude, std::optional<std::string> storeNumber = {},
        std::optional<std::string> city = {}, std::optional<std::string> country = {},
        std::optional<AdditionalInfo> additionalInfo = {}, std::optional<std::string> distanceFromCurrentLocation = {},
        std::optional<std::string> storeImageURLString = {});
    // A blank record to read into.
    Store() = default;

    const std::string& storeName() const override { return storeName_; }
    double latitude() const override { return latitude_; }
    double longitude() const override { return longitude_; }
    const foundation::UUID& id() const { return id_; }
    const std::optional<std::string>& storeNumber() const override { return storeNumber_; }
    const std::optional<std::string>& city() const override { return city_; }
    const std::optional<std::string>& country() const override { return country_; }
    const std::optional<AdditionalInfo>& additionalInfo() const override { return additionalInfo_; }
    const std::optional<std::string>& distanceFromCurrentLocation() const { return distanceFromCurrentLocation_; }
    const std::optional<std::string>& storeImageURLString() const { return storeImageURLString_; }

    void setId(foundation::UUID id) { id_ = id; }
    void setCity(std::optional<std::string> city) { city_ = std::move(city); }
    void setCountry(std::optional<std::string> country) { country_ = std::move(country); }
    void setAdditionalInfo(std::optional<AdditionalInfo> info) { additionalInfo_ = std::move(info); }
    void setDistanceFromCurrentLocation(std::optional<std::string> text)
    {
        distanceFromCurrentLocation_ = std::move(text);
    }
    void setStoreImageURLString(std::optional<std::string> address) { storeImageURLString_ = std::move(address); }

    // All ten fields, the id included.
    bool operator==(const Store& other) const;

    static const foundation::coding::RecordCoding<Store>& coding();

private:
    std::string storeName_;
    double latitude_ = 0;
    double longitude_ = 0;
    foundation::UUID id_;
    std::optional<std::string> storeNumber_;
    std::optional<std::string> city_;
    std::optional<std::string> country_;
    std::optional<AdditionalInfo> additionalInfo_;
    std::optional<std::string> distanceFromCurrentLocation_;
    std::optional<std::string> storeImageURLString_;
};

} // namespace vendrel::autostore
