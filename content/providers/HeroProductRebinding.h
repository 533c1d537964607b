#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/node/Variation.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::core {

// What rebinding a complex view's items to the package's hero products found for a collection
// entry of the current locale.
struct HeroProductRebinding {
    enum class Outcome {
        // The current locale has no entries, or none under the identifier.
        noEntry,
        // The entry's collection has no item with an item binding.
        noBoundItems,
        // `bindings` holds the result (empty without hero products).
        rebound,
    };
    Outcome outcome = Outcome::noEntry;
    // One binding per hero product that an item matched, in hero-product order: named by the
    // item's value ("Unknown" without one), identified by the item's identifier.
    std::vector<BindingIdentifier> bindings;
};

// Rebinding reads two fields of a carousel's settings: any settings record with a
// `collectionEntryIdentifier` (a text, or an optional text where none counts as "") and a
// `bindingIdentifiers` list goes through resolvedCarouselData() as it is.

namespace detail {
inline std::string entryIdentifierText(const std::string& identifier)
{
    return identifier;
}
inline std::string entryIdentifierText(const std::optional<std::string>& identifier)
{
    return identifier.value_or(std::string());
}
} // namespace detail

// The carousel's settings with their bindings replaced by the hero-product bindings; unchanged
// when the entry is missing or has no bound items. The identifier is taken as stored.
template <typename Settings> Settings resolvedCarouselData(const PackageContentProvider& provider, Settings settings)
{
    auto rebinding = provider.heroProductRebinding(detail::entryIdentifierText(settings.collectionEntryIdentifier));
    if (rebinding.outcome == HeroProductRebinding::Outcome::rebound)
        settings.bindingIdentifiers = std::move(rebinding.bindings);
    return settings;
}

// Whether a plural view's settings stand for two items or more: the entry identifier and, when
// the entry has no bound items, the settings' own bindings are read through the settings'
// variations with the provider. A record with variations of itself (`variations`,
// `defaultValue()`) and the two fields above qualifies.
template <typename Settings> bool isPlural(const PackageContentProvider& provider, const Settings& settings)
{
    const auto face = provider.contentProvider();
    const auto identifier = ui::resolvedValue(
        settings, [](const Settings& s) { return detail::entryIdentifierText(s.collectionEntryIdentifier); }, *face);
    const auto rebinding = provider.heroProductRebinding(identifier);
    switch (rebinding.outcome) {
    case HeroProductRebinding::Outcome::noEntry:
        return false;
    case HeroProductRebinding::Outcome::noBoundItems:
        return ui::resolvedValue(
                   settings, [](const Settings& s) { return s.bindingIdentifiers; }, *face)
                   .size()
            >= 2;
    case HeroProductRebinding::Outcome::rebound:
        break;
    }
    return rebinding.bindings.size() >= 2;
}

} // namespace vitrane::core
