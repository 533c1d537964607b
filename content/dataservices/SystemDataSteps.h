#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/backend/Country.h"
#include "content/dataservices/ProductFamily.h"
#include "content/dataservices/ServerCountry.h"
#include "content/dataservices/ServerProducts.h"
#include "content/dataservices/ServerQuelmProject.h"
#include "content/dataservices/Store.h"
#include "content/model/DeviceType.h"
#include "content/model/Product.h"

// What the system data service makes of its server answers, and its lookups, as plain functions
// over values: the service runs them on the response queue and publishes their results.
namespace vitrane::core::systemdata {

// Names and codes copied; the locales, or none as an empty list; the first locale as the default
// locale, "" without one.
std::vector<Country> countriesFrom(const std::vector<ServerCountry>& servers);
std::vector<std::string> countryNames(const std::vector<Country>& countries);

using StoresByCountry = std::unordered_map<Country, std::vector<Store>>;

struct StoreGrouping {
    // The kept stores, each with its published country, per country in the answer's order.
    StoresByCountry stores;
    // The first kept store numbered Store::defaultStoreNumber, else Store::empty().
    Store defaultStore;
    // The two-letter code of each store that no country matched, in order.
    std::vector<std::string> unknownCodes;
};
StoreGrouping groupStores(std::vector<Store> fetched, const std::vector<Country>& countries);

// The first country whose two-letter code, or else three-letter code, is the text (both tried
// on each country in turn); texts compared exactly.
const Country* countryForCode(const std::vector<Country>& countries, std::string_view code);
const Country* countryForLocale(const std::vector<Country>& countries, std::string_view locale);
const Country* countryWithName(const std::vector<Country>& countries, std::string_view name);
// One country per code that has one, in the codes' order (a code twice gives its country twice).
std::vector<Country> countriesForCodes(const std::vector<Country>& countries, const std::vector<std::string>& codes);
std::vector<Country> countriesWithNames(const std::vector<Country>& countries, const std::vector<std::string>& names);

// Code, name from "value", type from "title", children in order (none as an empty list).
std::vector<ProductFamily> familiesFrom(const std::vector<ServerProducts::ProductType>& types);
// The shared default country's codes, "US" and "USA".
bool isUnitedStates(const Country& country);
std::vector<std::string> familyNames(const std::vector<ProductFamily>& families);
std::vector<DeviceType> familyDeviceTypes(const std::vector<ProductFamily>& families);

// Every product of every locale once, in code-point order.
std::shared_ptr<QuelmProject> projectFrom(const ServerQuelmProject& server);
std::vector<std::shared_ptr<QuelmProject>> projectsFrom(const std::vector<ServerQuelmProject>& servers);
std::shared_ptr<QuelmProject> projectWithID(
    const std::vector<std::shared_ptr<QuelmProject>>& projects, std::int64_t id);

// "" first, then the texts.
std::vector<std::string> withLeadingEmpty(const std::vector<std::string>& texts);

// Name from the title, no part number, absent codes as "".
Product productFrom(const ServerSupportedHeroProduct& server);
std::vector<Product> productsFrom(const std::vector<ServerSupportedHeroProduct>& servers);

// Failures of the all-hero-products request are reported to the network error handler from
// 16 June 2022 00:00 in the local time zone on.
bool reportsAllHeroProductErrors(std::chrono::system_clock::time_point now);

} // namespace vitrane::core::systemdata
