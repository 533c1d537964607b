#include "content/builder/PickerListSteps.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "content/dataservices/SystemDataSteps.h"

namespace vitrane::core::systemdata {

const Country* countryForLocale(const std::vector<Country>& countries, std::string_view locale)
{
    const auto found = std::find_if(countries.begin(), countries.end(), [&](const Country& country) {
        return country.locales
            && std::find(country.locales->begin(), country.locales->end(), locale) != country.locales->end();
    });
    return found == countries.end() ? nullptr : &*found;
}

const Country* countryWithName(const std::vector<Country>& countries, std::string_view name)
{
    const auto found = std::find_if(
        countries.begin(), countries.end(), [&](const Country& country) { return country.countryName == name; });
    return found == countries.end() ? nullptr : &*found;
}

std::vector<Country> countriesForCodes(const std::vector<Country>& countries, const std::vector<std::string>& codes)
{
    std::vector<Country> found;
    for (const auto& code : codes) {
        if (const auto* country = countryForCode(countries, code))
            found.push_back(*country);
    }
    return found;
}

std::vector<Country> countriesWithNames(const std::vector<Country>& countries, const std::vector<std::string>& names)
{
    std::vector<Country> found;
    for (const auto& name : names) {
        if (const auto* country = countryWithName(countries, name))
            found.push_back(*country);
    }
    return found;
}

std::vector<ProductFamily> familiesFrom(const std::vector<ServerProducts::ProductType>& types)
{
    std::vector<ProductFamily> families;
    families.reserve(types.size());
    for (const auto& type : types) {
        families.push_back(ProductFamily{type.code, type.value, type.title,
            type.dictionaries ? familiesFrom(*type.dictionaries) : std::vector<ProductFamily>{}});
    }
    return families;
}

bool isUnitedStates(const Country& country)
{
    return country.countryCode3L == Country::unitedStates().countryCode3L
        && country.countryCode2L == Country::unitedStates().countryCode2L;
}

std::vector<std::string> familyNames(const std::vector<ProductFamily>& families)
{
    std::vector<std::string> names;
    names.reserve(families.size());
    for (const auto& family : families)
        names.push_back(family.name);
    return names;
}

std::vector<DeviceType> familyDeviceTypes(const std::vector<ProductFamily>& families)
{
    std::vector<DeviceType> types;
    types.reserve(families.size());
    for (const auto& family : families)
        types.push_back(DeviceType{family.code, family.name});
    return types;
}

std::shared_ptr<QuelmProject> projectFrom(const ServerQuelmProject& server)
{
    std::set<std::string> products;
    for (const auto& [locale, listed] : server.localesWithProducts)
        products.insert(listed.begin(), listed.end());
    return std::make_shared<QuelmProject>(server.group, server.id, server.name, server.description,
        std::vector<std::string>(products.begin(), products.end()), server.source);
}

std::vector<std::shared_ptr<QuelmProject>> projectsFrom(const std::vector<ServerQuelmProject>& servers)
{
    std::vector<std::shared_ptr<QuelmProject>> projects;
    projects.reserve(servers.size());
    for (const auto& server : servers)
        projects.push_back(projectFrom(server));
    return projects;
}

std::vector<std::string> withLeadingEmpty(const std::vector<std::string>& texts)
{
    std::vector<std::string> result;
    result.reserve(texts.size() + 1);
    result.emplace_back();
    result.insert(result.end(), texts.begin(), texts.end());
    return result;
}

Product productFrom(const ServerSupportedHeroProduct& server)
{
    return Product{server.title, {}, server.customClassCode.value_or(""), server.customSubClassCode.value_or(""),
        server.customPPNCode.value_or("")};
}

std::vector<Product> productsFrom(const std::vector<ServerSupportedHeroProduct>& servers)
{
    std::vector<Product> products;
    products.reserve(servers.size());
    for (const auto& server : servers)
        products.push_back(productFrom(server));
    return products;
}

bool reportsAllHeroProductErrors(std::chrono::system_clock::time_point now)
{
    std::tm cutOff{};
    cutOff.tm_year = 2022 - 1900;
    cutOff.tm_mon = 5;
    cutOff.tm_mday = 16;
    cutOff.tm_isdst = -1;
    const std::time_t moment = std::mktime(&cutOff);
    if (moment == static_cast<std::time_t>(-1))
        return true;
    return now >= std::chrono::system_clock::from_time_t(moment);
}

} // namespace vitrane::core::systemdata
