// How a package content provider turns a node's binding identifier into a content entry, and the
// value and collection lookups built on it.
#include <algorithm>

#include "content/backend/CollectionItemLookup.h"
#include "content/contentdata/ContentData.h"
#include "content/model/CustomContentProvider.h"
#include "content/model/EnvironmentContentEntry.h"
#include "content/package/Package.h"
#include "content/providers/CollectionItemLookups.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBindings.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/AccessibilityInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::core {

namespace {

constexpr std::string_view collectionMarker = ".collection.";
constexpr std::string_view unknownTitle = "Unknown";

bool containsCollectionMarker(std::string_view identifier)
{
    return identifier.find(collectionMarker) != std::string_view::npos;
}

std::string legalDisclaimersIdentifier()
{
    return std::string(EnvironmentContentEntry::identifierPrefix) + "legalDisclaimers";
}

const ContentDataEntry* entryUnder(const ContentData& content, std::string_view identifier)
{
    const auto found = content.entriesByID.find(identifier);
    return found == content.entriesByID.end() ? nullptr : &found->second;
}

std::vector<PackageContentProvider::CollectionItem> itemsOf(const std::vector<ContentDataEntry>& items)
{
    std::vector<PackageContentProvider::CollectionItem> pairs;
    pairs.reserve(items.size());
    for (const auto& item : items)
        pairs.emplace_back(item.value.value_or(std::string(unknownTitle)), item.identifier);
    return pairs;
}

} // namespace

std::optional<ContentDataEntry> PackageContentProvider::resolveEntry(std::string_view identifier,
    const ui::ViewData& viewData, const ui::StateProperties& stateProperties, bool lenient, bool isFallback) const
{
    if (identifier.empty())
        return std::nullopt;
    const auto resolved = ui::replacingTokens(viewData, std::string(identifier), {}, face());
    const bool wide = lenient && (!containsCollectionMarker(resolved) || !bindingIdentifier_);

    if (auto custom = customContentEntry(resolved, viewData)) {
        if (*custom == emptyContentDataEntry())
            return std::nullopt;
        return custom;
    }
    if (auto bound = stateBoundEntry(stateProperties, viewData))
        return bound;

    const auto fallback = [&]() -> std::optional<ContentDataEntry> {
        if (isFallback)
            return std::nullopt;
        const auto binding = ui::fallbackBinding(viewData, identifier);
        if (!binding)
            return std::nullopt;
        return resolveEntry(*binding, viewData, stateProperties, lenient, true);
    };

    const auto content = package_ ? package_->currentContentData() : nullptr;
    if (!content)
        return fallback();

    const ContentDataEntry* boundCandidate = nullptr;
    std::string rebased = resolved;
    if (bindingIdentifier_) {
        rebased = rebasedIdentifier(resolved, *bindingIdentifier_);
        boundCandidate = entryUnder(*content, rebased);
    }
    const ContentDataEntry* productCandidate = nullptr;
    if (const auto product = productIdentifierFor(viewData)) {
        productCandidate = entryUnder(*content, rebasedIdentifier(rebased, *product));
        if (!productCandidate && wide)
            productCandidate = entryUnder(*content, rebasedIdentifier(resolved, *product));
    }
    const ContentDataEntry* directCandidate = entryUnder(*content, resolved);

    const bool scoped = bindingIdentifier_ ? containsCollectionMarker(resolved) : productIdentifier_.has_value();
    const bool productContext = scoped && (!productIdentifier_ || hasSameFirstComponent(resolved, *productIdentifier_));
    if (productContext && !wide)
        directCandidate = nullptr;

    const ContentDataEntry* chosen
        = productCandidate ? productCandidate : (boundCandidate ? boundCandidate : directCandidate);
    if (!chosen)
        return fallback();
    if (chosen->customIdentifier) {
        chosen = entryUnder(*content, chosen->identifier);
        if (!chosen)
            return fallback();
    }
    if (chosen->type == "public.link") {
        if (!chosen->value)
            return std::nullopt;
        const auto* target = entryUnder(*content, *chosen->value);
        return target ? std::optional<ContentDataEntry>(*target) : std::nullopt;
    }
    return *chosen;
}

std::optional<ContentDataEntry> PackageContentProvider::customContentEntry(
    std::string_view identifier, const ui::ViewData& viewData) const
{
    if (package_) {
        const auto& providers = package_->customContentProviders();
        for (const auto& name : viewData.customContentProviders()) {
            const auto found = providers.find(name);
            if (found == providers.end() || !found->second)
                continue;
            if (auto entry = found->second->contentEntry(identifier, bindingIdentifier_, productIdentifier_))
                return entry;
        }
    }

    const auto disclaimers = legalDisclaimersIdentifier();
    if (identifier.starts_with(disclaimers)) {
        if (const auto manager = ui::CompositeSettings::legalDisclaimerManagerCovering(viewData)) {
            const auto bindings = manager->allTokenBindings();
            if (identifier == disclaimers) {
                std::vector<std::string> texts;
                texts.reserve(bindings.size());
                for (const auto& binding : bindings)
                    texts.push_back(text(binding, viewData, {}));
                const auto source = std::string(EnvironmentContentProvider::providerTitle);
                ContentDataEntry entry(
                    "public.collection", "legalDisclaimers", disclaimers, std::nullopt, source, false);
                entry.collection = makeCollectionItemEntries(
                    core::collectionEntries(texts), disclaimers, source, "legalDisclaimers");
                return entry;
            }
            if (!bindingIdentifier_)
                return std::nullopt;
            const auto reference = collectionItemValue(rebasedIdentifier(identifier, *bindingIdentifier_),
                {EnvironmentContentEntry::Case::legalDisclaimers, {}});
            if (!reference || reference->index < 0 || static_cast<std::uint64_t>(reference->index) >= bindings.size())
                return std::nullopt;
            const auto position = static_cast<std::size_t>(reference->index);
            auto entry = resolveEntry(bindings[position], viewData, {}, true, false);
            if (!entry || !entry->value)
                return std::nullopt;
            entry->value = manager->formattedNumber(position, currentLocale()) + ". " + *entry->value;
            return entry;
        }
    }

    return EnvironmentContentProvider::provider(package_)->contentEntry(
        identifier, bindingIdentifier_, productIdentifier_);
}

std::optional<ContentDataEntry> PackageContentProvider::stateBoundEntry(
    const ui::StateProperties& stateProperties, const ui::ViewData& viewData) const
{
    if (stateProperties.empty())
        return std::nullopt;
    const auto found = stateProperties.find(viewData.observedProperty());
    if (found == stateProperties.end() || !found->second)
        return std::nullopt;
    const auto& property = *found->second;
    if (property.type != ui::StatePropertyType::binding || !property.entryIdentifier)
        return std::nullopt;
    return contentEntry(*property.entryIdentifier);
}

bool PackageContentProvider::hasContent(std::string_view identifier, const ui::ViewData& viewData) const
{
    const auto entry = resolveEntry(identifier, viewData, {}, false, false);
    return entry && *entry != emptyContentDataEntry();
}

std::string PackageContentProvider::text(
    std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const
{
    const auto entry = resolveEntry(identifier, viewData, stateProperties, true, false);
    return entry && entry->value ? *entry->value : std::string();
}

std::optional<ContentDataEntry> PackageContentProvider::imageEntry(
    std::string_view identifier, const ui::ViewData& viewData, bool usePlaceholder) const
{
    if (auto entry = resolveEntry(identifier, viewData, {}, true, false))
        return entry;
    if (!usePlaceholder)
        return std::nullopt;
    const auto placeholder = ui::resolvedValue(
        viewData, [](const ui::ViewData& node) { return node.placeholderImageBinding(); }, face());
    if (placeholder.empty())
        return std::nullopt;
    return imageEntry(placeholder, viewData, false);
}

std::optional<std::string> PackageContentProvider::imageClass(
    std::string_view identifier, const ui::ViewData& viewData) const
{
    const auto entry = resolveEntry(identifier, viewData, {}, true, false);
    return entry ? entry->imageClass : std::nullopt;
}

std::string PackageContentProvider::accessibilityLabel(
    const ui::ViewData& viewData, bool alternateState, const ui::StateProperties& stateProperties) const
{
    if (viewData.viewType() == ui::ViewType::image && !viewData.content().empty()) {
        const auto entry = resolveEntry(viewData.content(), viewData, stateProperties, true, false);
        return entry && entry->accessibilityText ? *entry->accessibilityText : std::string();
    }
    const auto& info = alternateState ? viewData.altStateAccessibilityInfo() : viewData.accessibilityInfo();
    return info.accessibilityLabel ? text(*info.accessibilityLabel, viewData, stateProperties) : std::string();
}

std::vector<PackageContentProvider::CollectionItem> PackageContentProvider::collectionEntries(
    std::string_view identifier, const ui::ViewData& viewData) const
{
    const auto content = package_ ? package_->currentContentData() : nullptr;
    if (content) {
        for (const auto& top : content->contentDataDictionaries) {
            const auto found = top.dictionary(identifier);
            if (!found)
                continue;
            std::vector<CollectionItem> pairs;
            for (const auto& sub : found->dictionaries.value_or(std::vector<ContentDataDictionary>{}))
                pairs.emplace_back(sub.value.value_or(std::string(unknownTitle)), sub.identifier);
            return pairs;
        }
    }
    const auto entry = resolveEntry(identifier, viewData, {}, true, false);
    if (!entry || !entry->collection)
        return {};
    return itemsOf(*entry->collection);
}

std::vector<std::string> PackageContentProvider::collectionEntryIdentifiers(
    std::string_view identifier, const ui::ViewData& viewData) const
{
    std::vector<std::string> identifiers;
    for (auto& [title, item] : collectionEntries(identifier, viewData))
        identifiers.push_back(std::move(item));
    return identifiers;
}

std::vector<PackageContentProvider::CollectionItem> PackageContentProvider::textCollectionItems(
    std::string_view dataIdentifier, const ui::ViewData& viewData) const
{
    const auto entry = resolveEntry(dataIdentifier, viewData, {}, true, false);
    if (!entry || !entry->collection)
        return {};
    return itemsOf(*entry->collection);
}

std::vector<std::string> PackageContentProvider::selfCheckoutPartNumbers(
    const std::optional<std::string>& collectionEntryIdentifier) const
{
    if (!collectionEntryIdentifier)
        return {};
    auto identifier = *collectionEntryIdentifier;
    if (bindingIdentifier_ && containsCollectionMarker(identifier))
        identifier = rebasedIdentifier(identifier, *bindingIdentifier_);
    const auto entry = contentEntry(identifier);
    if (!entry)
        return {};
    std::vector<std::string> values;
    for (const auto& member : entry->collection.value_or(std::vector<ContentDataEntry>{})) {
        for (const auto& item : member.collectionItemEntries.value_or(std::vector<ContentDataEntry>{})) {
            const auto found = contentEntry(item.identifier);
            if (found && found->value)
                values.push_back(*found->value);
        }
    }
    return values;
}

std::optional<ContentDataEntry> PackageContentProvider::contentEntry(std::string_view identifier) const
{
    const auto content = package_ ? package_->currentContentData() : nullptr;
    if (!content)
        return std::nullopt;
    const auto* entry = entryUnder(*content, identifier);
    return entry ? std::optional<ContentDataEntry>(*entry) : std::nullopt;
}

} // namespace vitrane::core
