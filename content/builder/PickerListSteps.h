#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/backend/Country.h"
#include "content/builder/PickerListRecords.h"
#include "content/builder/ServerQuelmProject.h"
#include "content/dataservices/ProductFamily.h"
#include "content/dataservices/ServerProducts.h"
#include "content/model/DeviceType.h"
#include "content/model/Product.h"
#include "content/model/QuelmProject.h"

// What the builder's lists make of the server's answers, and the pickers' country lookups, as
// plain functions over values: the lists run them on the response queue and publish their
// results in the system data service.
namespace vitrane::core::systemdata {

// Texts compared exactly; the first country that matches.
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

// "" first, then the texts.
std::vector<std::string> withLeadingEmpty(const std::vector<std::string>& texts);

// Name from the title, no part number, absent codes as "".
Product productFrom(const ServerSupportedHeroProduct& server);
std::vector<Product> productsFrom(const std::vector<ServerSupportedHeroProduct>& servers);

// Failures of the all-hero-products request are reported to the network error handler from
// 16 June 2022 00:00 in the local time zone on.
bool reportsAllHeroProductErrors(std::chrono::system_clock::time_point now);

} // namespace vitrane::core::systemdata
