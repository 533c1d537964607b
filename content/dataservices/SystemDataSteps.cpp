#include "content/dataservices/SystemDataSteps.h"

#include <algorithm>

namespace vitrane::core::systemdata {

std::vector<Country> countriesFrom(const std::vector<ServerCountry>& servers)
{
    std::vector<Country> countries;
    countries.reserve(servers.size());
    for (const auto& server : servers) {
        auto locales = server.supportedLocales.value_or(std::vector<std::string>{});
        auto defaultLocale = locales.empty() ? std::string() : locales.front();
        countries.push_back(Country{server.countryName, server.countryCode2L, server.countryCode3L, std::move(locales),
            std::move(defaultLocale)});
    }
    return countries;
}

std::vector<std::string> countryNames(const std::vector<Country>& countries)
{
    std::vector<std::string> names;
    names.reserve(countries.size());
    for (const auto& country : countries)
        names.push_back(country.countryName);
    return names;
}

StoreGrouping groupStores(std::vector<Store> fetched, const std::vector<Country>& countries)
{
    StoreGrouping grouping;
    std::optional<Store> chosen;
    for (auto& store : fetched) {
        const auto* country = countryForCode(countries, store.country.countryCode2L);
        if (!country) {
            grouping.unknownCodes.push_back(store.country.countryCode2L);
            continue;
        }
        store.country = *country;
        if (!chosen && store.storeNumber == Store::defaultStoreNumber)
            chosen = store;
        grouping.stores[*country].push_back(std::move(store));
    }
    grouping.defaultStore = chosen ? std::move(*chosen) : Store::empty();
    return grouping;
}

const Country* countryForCode(const std::vector<Country>& countries, std::string_view code)
{
    const auto found = std::find_if(countries.begin(), countries.end(),
        [&](const Country& country) { return country.countryCode2L == code || country.countryCode3L == code; });
    return found == countries.end() ? nullptr : &*found;
}

std::shared_ptr<QuelmProject> projectWithID(const std::vector<std::shared_ptr<QuelmProject>>& projects, std::int64_t id)
{
    const auto found = std::find_if(projects.begin(), projects.end(),
        [&](const std::shared_ptr<QuelmProject>& project) { return project->id() == id; });
    return found == projects.end() ? nullptr : *found;
}

} // namespace vitrane::core::systemdata
