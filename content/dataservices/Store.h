#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/backend/Country.h"
#include "foundation/coding/Codable.h"

namespace vitrane::core {

struct City {
    std::string cityName;

    bool operator==(const City&) const = default;
    std::size_t hash() const;
    static const foundation::coding::RecordCoding<City>& coding();
};

struct Region {
    std::string regionName;
    std::string regionCode;

    bool operator==(const Region&) const = default;
    std::size_t hash() const;
    static const foundation::coding::RecordCoding<Region>& coding();
};

// One retail store as the back end delivers it. Its identity is the store number: equal and
// hashed by it alone; ordered by display name as people sort names, digit runs by value.
struct Store {
    std::string storeName;
    std::string storeNumber;
    double latitude = 0;
    double longitude = 0;
    std::string timezone;
    City city;
    Country country;
    Region region;
    double distance = 0;
    bool storeHourExist = false;
    std::string defaultLocale;
    std::vector<std::string> supportedLocales;

    // Opening hours, defined in StoreHours.h.
    struct StoreHours;
    struct Day;

    // Identity in lists of stores: the store number.
    const std::string& id() const { return storeNumber; }

    // The number of the store that becomes the default when the store list has it.
    static constexpr std::string_view defaultStoreNumber = "S039";

    // Empty texts and zeros in the United States, locale "en_US".
    static const Store& empty();
    // The store that runtime store selection starts from: a copy, since the store fetch replaces
    // it from another thread.
    static Store defaultStore();
    static void setDefaultStore(Store store);

    // "<number> <name>"
    std::string displayName() const;
    // Every field with its value, for the log.
    std::string description() const;

    friend bool operator==(const Store& a, const Store& b) { return a.storeNumber == b.storeNumber; }
    friend bool operator<(const Store& a, const Store& b);
    friend bool operator>(const Store& a, const Store& b) { return b < a; }
    friend bool operator<=(const Store& a, const Store& b) { return !(b < a); }
    friend bool operator>=(const Store& a, const Store& b) { return !(a < b); }
    std::size_t hash() const;

    // All twelve keys required.
    static const foundation::coding::RecordCoding<Store>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::Store> {
    std::size_t operator()(const vitrane::core::Store& store) const { return store.hash(); }
};
template <> struct std::hash<vitrane::core::City> {
    std::size_t operator()(const vitrane::core::City& city) const { return city.hash(); }
};
template <> struct std::hash<vitrane::core::Region> {
    std::size_t operator()(const vitrane::core::Region& region) const { return region.hash(); }
};
