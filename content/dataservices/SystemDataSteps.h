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
#include "content/dataservices/Store.h"
#include "content/model/QuelmProject.h"

// What the system data service makes of its server answers, and its lookups, as plain functions
// over values: the service runs them on the response queue and publishes their results. Those of
// the builder's lists are in content/builder/PickerListSteps.h.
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

// The first project of the list with the identifier.
std::shared_ptr<QuelmProject> projectWithID(
    const std::vector<std::shared_ptr<QuelmProject>>& projects, std::int64_t id);

} // namespace vitrane::core::systemdata
