#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// A country with its names, codes and locales. Equal (and hashed) by its two codes alone; ordered
// by name as names are sorted for display in the current locale.
struct Country {
    std::string countryName;
    // "US"
    std::string countryCode2L;
    // "USA"
    std::string countryCode3L;
    std::optional<std::vector<std::string>> locales;
    std::optional<std::string> defaultLocale;

    // The shared placeholders, read as copies from any thread. A write replaces the value for
    // every later reader; a copy read before it keeps the earlier value.
    // At first: empty texts, an empty locale list and an empty default locale.
    static Country empty();
    static void setEmpty(Country country);
    // At first: "United States", "US", "USA", locales ["en_US"], default locale "en_US".
    static Country unitedStates();
    static void setUnitedStates(Country country);

    const std::string& id() const { return countryName; }
    // The flag of the two-letter code, for the countries served; "" for any other code (case
    // matters: "us" has none).
    std::string flagEmoji() const;

    friend bool operator==(const Country& a, const Country& b)
    {
        return a.countryCode3L == b.countryCode3L && a.countryCode2L == b.countryCode2L;
    }
    // By ICU's collator for the current locale, numbers compared by value.
    friend bool operator<(const Country& a, const Country& b);
    friend bool operator>(const Country& a, const Country& b) { return b < a; }
    friend bool operator<=(const Country& a, const Country& b) { return !(b < a); }
    friend bool operator>=(const Country& a, const Country& b) { return !(a < b); }
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<Country>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::Country> {
    std::size_t operator()(const vitrane::core::Country& country) const { return country.hash(); }
};
