#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vitrane::core {

// The values around a package that bindings can name as "environmentVariable.<key>": fifteen
// fixed values, and the published strings and collections that content actions set by name.
struct EnvironmentContentEntry {
    enum class Case {
        publishedString,
        publishedCollection,
        countryName,
        countryCode,
        locale,
        storeName,
        storeNumber,
        hostDeviceMPN,
        hostDevicePMID,
        heroProductMpns,
        heroCustomClassCode,
        heroCustomSubClassCode,
        heroCustomPPNCode,
        heroFullCustomSubClassCode,
        heroFullCustomPPNCode,
        syncedAccessories,
        legalDisclaimers,
    };

    static constexpr std::string_view identifierPrefix = "environmentVariable.";

    Case kind = Case::countryName;
    // The name of a published string or collection; empty for the fixed cases.
    std::string id;

    static EnvironmentContentEntry publishedString(std::string id) { return {Case::publishedString, std::move(id)}; }
    static EnvironmentContentEntry publishedCollection(std::string id)
    {
        return {Case::publishedCollection, std::move(id)};
    }

    // The fixed cases, in the order the provider lists them (`legalDisclaimers` twelfth).
    static const std::array<EnvironmentContentEntry, 15>& allCases();

    // The entry a binding identifier names, if any.
    static std::optional<EnvironmentContentEntry> fromIdentifier(std::string_view identifier);

    // "countryName", "publishedString.<id>", ...
    std::string key() const;
    // "environmentVariable." followed by the key.
    std::string identifier() const;

    bool operator==(const EnvironmentContentEntry&) const = default;
};

} // namespace vitrane::core
