#include "app/session/SavedDefaults.h"

#include <chrono>
#include <optional>

#include "app/configuration/PropertyList.h"

namespace vitrane::app {

namespace {

// The defaults store keeps arrays and dictionaries nested at most this deep and refuses deeper
// values.
constexpr int maxDefaultsNesting = 32;

// Seconds from 1970 to 2001, the epoch of property-list dates.
constexpr std::chrono::seconds propertyListEpoch{978'307'200};

struct Converter {
    // The value as the store holds it, or nothing when it cannot hold it.
    std::optional<platform::DefaultsValue> operator()(const PropertyListValue& value, int depth) const
    {
        return std::visit(
            [&](const auto& item) -> std::optional<platform::DefaultsValue> { return convert(item, depth); },
            value.storage());
    }

    std::optional<platform::DefaultsValue> convert(const PropertyListValue::Null&, int) const { return std::nullopt; }
    std::optional<platform::DefaultsValue> convert(bool item, int) const { return platform::DefaultsValue(item); }
    std::optional<platform::DefaultsValue> convert(std::int64_t item, int) const
    {
        return platform::DefaultsValue(item);
    }
    std::optional<platform::DefaultsValue> convert(double item, int) const { return platform::DefaultsValue(item); }
    std::optional<platform::DefaultsValue> convert(const std::string& item, int) const
    {
        return platform::DefaultsValue(item);
    }
    std::optional<platform::DefaultsValue> convert(const PropertyListValue::Data& item, int) const
    {
        return platform::DefaultsValue(item);
    }
    std::optional<platform::DefaultsValue> convert(const PropertyListDate& item, int) const
    {
        const auto sinceEpoch
            = propertyListEpoch + std::chrono::seconds(item.seconds) + std::chrono::microseconds(item.microseconds);
        return platform::DefaultsValue(platform::DefaultsValue::Date(
            std::chrono::duration_cast<platform::DefaultsValue::Date::duration>(sinceEpoch)));
    }
    std::optional<platform::DefaultsValue> convert(const PropertyListValue::Array& item, int depth) const
    {
        if (depth >= maxDefaultsNesting)
            return std::nullopt;
        platform::DefaultsValue::Array array;
        array.reserve(item.size());
        for (const auto& element : item) {
            auto converted = (*this)(element, depth + 1);
            if (!converted)
                return std::nullopt;
            array.push_back(std::move(*converted));
        }
        return platform::DefaultsValue(std::move(array));
    }
    std::optional<platform::DefaultsValue> convert(const PropertyListValue::Dictionary& item, int depth) const
    {
        if (depth >= maxDefaultsNesting)
            return std::nullopt;
        platform::DefaultsValue::Dictionary dictionary;
        for (const auto& [name, element] : item) {
            auto converted = (*this)(element, depth + 1);
            if (!converted)
                return std::nullopt;
            dictionary.emplace(name, std::move(*converted));
        }
        return platform::DefaultsValue(std::move(dictionary));
    }
};

} // namespace

std::map<std::string, platform::DefaultsValue> savedDefaultsEntries(std::string_view bytes)
{
    std::map<std::string, platform::DefaultsValue> entries;
    const auto list = readPropertyList(bytes);
    const auto* root = list ? list->get<PropertyListValue::Dictionary>() : nullptr;
    if (!root)
        return entries;
    const Converter converter;
    for (const auto& [name, value] : *root) {
        // An entry's value is one level below the snapshot's root.
        if (auto converted = converter(value, 0))
            entries.emplace(name, std::move(*converted));
    }
    return entries;
}

} // namespace vitrane::app
