#include "content/model/EnvironmentContentEntry.h"

namespace vitrane::core {

namespace {

using Case = EnvironmentContentEntry::Case;

constexpr std::string_view publishedStringPrefix = "publishedString.";
constexpr std::string_view publishedCollectionPrefix = "publishedCollection.";

std::string_view fixedKey(Case kind)
{
    switch (kind) {
    case Case::publishedString:
    case Case::publishedCollection:
        break;
    case Case::countryName:
        return "countryName";
    case Case::countryCode:
        return "countryCode";
    case Case::locale:
        return "locale";
    case Case::storeName:
        return "storeName";
    case Case::storeNumber:
        return "storeNumber";
    case Case::hostDeviceMPN:
        return "hostDeviceMPN";
    case Case::hostDevicePMID:
        return "hostDevicePMID";
    case Case::heroProductMpns:
        return "heroProductMpns";
    case Case::heroCustomClassCode:
        return "heroCustomClassCode";
    case Case::heroCustomSubClassCode:
        return "heroCustomSubClassCode";
    case Case::heroCustomPPNCode:
        return "heroCustomPPNCode";
    case Case::heroFullCustomSubClassCode:
        return "heroFullCustomSubClassCode";
    case Case::heroFullCustomPPNCode:
        return "heroFullCustomPPNCode";
    case Case::syncedAccessories:
        return "syncedAccessories";
    case Case::legalDisclaimers:
        return "legalDisclaimers";
    }
    return {};
}

std::string removingAll(std::string_view text, std::string_view part)
{
    std::string result;
    result.reserve(text.size());
    while (true) {
        const auto found = text.find(part);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(0, found));
        text.remove_prefix(found + part.size());
    }
    result.append(text);
    return result;
}

} // namespace

const std::array<EnvironmentContentEntry, 15>& EnvironmentContentEntry::allCases()
{
    static const std::array<EnvironmentContentEntry, 15> cases = {{
        {Case::countryName, {}},
        {Case::countryCode, {}},
        {Case::locale, {}},
        {Case::storeName, {}},
        {Case::storeNumber, {}},
        {Case::hostDeviceMPN, {}},
        {Case::hostDevicePMID, {}},
        {Case::heroProductMpns, {}},
        {Case::heroCustomClassCode, {}},
        {Case::heroCustomSubClassCode, {}},
        {Case::heroCustomPPNCode, {}},
        {Case::legalDisclaimers, {}},
        {Case::heroFullCustomSubClassCode, {}},
        {Case::heroFullCustomPPNCode, {}},
        {Case::syncedAccessories, {}},
    }};
    return cases;
}

std::string EnvironmentContentEntry::key() const
{
    switch (kind) {
    case Case::publishedString:
        return std::string(publishedStringPrefix) + id;
    case Case::publishedCollection:
        return std::string(publishedCollectionPrefix) + id;
    default:
        return std::string(fixedKey(kind));
    }
}

std::string EnvironmentContentEntry::identifier() const
{
    return std::string(identifierPrefix) + key();
}

std::optional<EnvironmentContentEntry> EnvironmentContentEntry::fromIdentifier(std::string_view identifier)
{
    if (!identifier.starts_with(identifierPrefix))
        return std::nullopt;
    // Every occurrence goes, not only the leading one.
    const std::string rest = removingAll(identifier, identifierPrefix);
    const std::string_view r = rest;
    for (const auto& entry : allCases()) {
        if (r == fixedKey(entry.kind))
            return entry;
    }
    if (r.starts_with(publishedStringPrefix))
        return publishedString(removingAll(r, publishedStringPrefix));
    if (r.starts_with(publishedCollectionPrefix.substr(0, publishedCollectionPrefix.size() - 1))) {
        std::string name = removingAll(r, publishedCollectionPrefix);
        if (const auto item = name.find(".collectionItem"); item != std::string::npos)
            name.resize(item);
        return publishedCollection(std::move(name));
    }
    // A deeper identifier ("storeName.short") stands for its first key.
    for (const auto& entry : allCases()) {
        const auto key = fixedKey(entry.kind);
        if (r.size() > key.size() && r.starts_with(key) && r[key.size()] == '.')
            return entry;
    }
    return std::nullopt;
}

} // namespace vitrane::core
