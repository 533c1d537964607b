#include "content/providers/EnvironmentContentProvider.h"

#include <cassert>

#include "content/backend/CollectionItemLookup.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/actions/ContentActionStore.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

namespace vitrane::core {

namespace {

using Case = EnvironmentContentEntry::Case;

constexpr std::string_view publishedStringPrefix = "environmentVariable.publishedString";
constexpr std::string_view publishedCollectionPrefix = "environmentVariable.publishedCollection";
constexpr std::string_view legalDisclaimerPlaceholder = "Dynamic Legal Disclaimers";

void assertMainThread()
{
    assert(platform::DispatchQueue::isMainThread());
}

void announce(std::string prefix)
{
    ui::postContentUpdate(
        {std::string(EnvironmentContentProvider::providerIdentifier), std::optional<std::string>(std::move(prefix))});
}

std::string withoutEvery(std::string_view text, std::string_view part)
{
    std::string result;
    while (!part.empty()) {
        const auto found = text.find(part);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(0, found));
        text.remove_prefix(found + part.size());
    }
    result.append(text);
    return result;
}

// Split at every ".", empty pieces kept.
std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> parts;
    while (true) {
        const auto dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

ContentEntryValue textValue(std::string text)
{
    return {std::move(text), std::nullopt};
}

// The item field an identifier names, from the collection: none without a parsable item or for an
// item outside it; a value of neither kind when the item lacks the field.
std::optional<ContentEntryValue> itemField(
    const CollectionValue& collection, std::string_view identifier, const EnvironmentContentEntry& entry)
{
    const auto reference = collectionItemValue(identifier, entry);
    if (!reference || reference->index < 0 || static_cast<std::size_t>(reference->index) >= collection.size())
        return std::nullopt;
    for (const auto& field : collection[static_cast<std::size_t>(reference->index)]) {
        if (field.title == reference->title)
            return textValue(field.value);
    }
    return ContentEntryValue{};
}

// A collection value read for an identifier: the whole collection when the identifier names it,
// else the item field it (or, within the asking provider's item, the same field of that item) names.
std::optional<ContentEntryValue> collectionLookup(const CollectionValue& collection, std::string_view identifier,
    const EnvironmentContentEntry& entry, const std::optional<std::string>& bindingIdentifier)
{
    if (identifier.ends_with("." + entry.key()))
        return ContentEntryValue{std::nullopt, collection};
    if (bindingIdentifier) {
        const std::string_view binding = *bindingIdentifier;
        const auto base = binding.substr(0, binding.find(".collectionItem"));
        if (identifier.starts_with(base))
            return itemField(collection, rebasedIdentifier(identifier, binding), entry);
    }
    return itemField(collection, identifier, entry);
}

// The legal-disclaimer placeholder: the addressed field of an item within it, else all of it.
ContentEntryValue collectionContentValue(
    const CollectionValue& collection, std::string_view identifier, const EnvironmentContentEntry& entry)
{
    const auto reference = collectionItemValue(identifier, entry);
    if (reference && reference->index >= 0 && static_cast<std::size_t>(reference->index) < collection.size()) {
        for (const auto& field : collection[static_cast<std::size_t>(reference->index)]) {
            if (field.title == reference->title)
                return textValue(field.value);
        }
        return {};
    }
    return {std::nullopt, collection};
}

} // namespace

std::optional<EnvironmentEntryDescriptor> EnvironmentEntryDescriptor::make(std::string_view identifier)
{
    auto entry = EnvironmentContentEntry::fromIdentifier(identifier);
    if (!entry)
        return std::nullopt;
    return EnvironmentEntryDescriptor(std::move(*entry));
}

EnvironmentContentProvider::~EnvironmentContentProvider() = default;

std::shared_ptr<EnvironmentContentProvider> EnvironmentContentProvider::makeShared()
{
    struct Shared final : EnvironmentContentProvider { };
    std::shared_ptr<EnvironmentContentProvider> made = std::make_shared<Shared>();
    std::weak_ptr<EnvironmentContentProvider> weak = made;
    // Views read the published values on the main thread, so the reset is handled there whichever
    // thread posts it.
    made->cancellables_.push_back(
        platform::NotificationCenter::defaultCenter().observe(std::string(ui::userSessionResetNotification), {},
            platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                if (const auto provider = weak.lock()) {
                    provider->clearPublishedStrings();
                    provider->clearPublishedCollections();
                }
            }));
    return made;
}

std::shared_ptr<EnvironmentContentProvider> EnvironmentContentProvider::provider(
    const std::shared_ptr<Package>& package)
{
    static const std::shared_ptr<EnvironmentContentProvider> shared = makeShared();
    assertMainThread();
    shared->package_ = package;
    shared->refreshCustomEntries();
    return shared;
}

void EnvironmentContentProvider::setCustomEntry(std::string value, CollectionValue collection,
    bool replaceForCurrentDevice, ContentType contentType, const std::string& key, bool notify)
{
    assertMainThread();
    if (key.empty())
        return;
    if (value.empty() && collection.empty()) {
        clearEntry(key, notify);
        refreshCustomEntries();
        return;
    }
    CustomEntryDescriptor descriptor{std::move(value), std::move(collection), replaceForCurrentDevice, contentType};
    auto* map = &customEntries_;
    std::string prefix = key + "_";
    if (contentType == ContentType::publishedString) {
        map = &publishedStrings_;
        prefix = std::string(publishedStringPrefix) + "." + key;
    } else if (contentType == ContentType::publishedCollection) {
        map = &publishedCollections_;
        prefix = std::string(publishedCollectionPrefix) + "." + key;
    }
    const auto found = map->find(key);
    const bool changed = found == map->end() || found->second != descriptor;
    (*map)[key] = std::move(descriptor);
    if (contentType == ContentType::content)
        defaultValueChangedCache_.insert(key);
    if (changed && notify)
        announce(std::move(prefix));
}

void EnvironmentContentProvider::clearEntry(const std::string& key, bool notify)
{
    assertMainThread();
    if (customEntries_.erase(key)) {
        defaultValueChangedCache_.erase(key);
        if (notify)
            announce(key + "_");
    }
    if (publishedStrings_.erase(key) && notify)
        announce(std::string(publishedStringPrefix) + "." + key);
    if (publishedCollections_.erase(key) && notify)
        announce(std::string(publishedCollectionPrefix) + "." + key);
}

std::optional<EnvironmentContentProvider::CustomEntryDescriptor> EnvironmentContentProvider::customEntry(
    const std::string& key) const
{
    const auto found = customEntries_.find(key);
    if (found == customEntries_.end())
        return std::nullopt;
    return found->second;
}

void EnvironmentContentProvider::refreshCustomEntries()
{
    assertMainThread();
    const auto package = package_.lock();
    if (!package)
        return;
    std::erase_if(customEntries_, [&](const auto& item) { return !defaultValueChangedCache_.contains(item.first); });
    if (!package->contentActionStore)
        return;
    for (const auto& action : package->contentActionStore->actions()) {
        const auto& name = action.propertyName;
        if (defaultValueChangedCache_.contains(name))
            continue;
        if (action.propertyBinding.empty())
            customEntries_.erase(name);
        else
            customEntries_[name] = CustomEntryDescriptor{action.propertyBinding, {}, false, ContentType::content};
    }
}

bool EnvironmentContentProvider::handles(std::string_view identifier) const
{
    if (identifier.starts_with(EnvironmentContentEntry::identifierPrefix))
        return true;
    for (const auto& [key, descriptor] : customEntries_) {
        if (identifier.size() > key.size() && identifier.starts_with(key) && identifier[key.size()] == '_')
            return true;
    }
    return false;
}

void EnvironmentContentProvider::clearPublishedStrings()
{
    assertMainThread();
    if (publishedStrings_.empty())
        return;
    publishedStrings_.clear();
    announce(std::string(publishedStringPrefix));
}

void EnvironmentContentProvider::clearPublishedCollections()
{
    assertMainThread();
    if (publishedCollections_.empty())
        return;
    publishedCollections_.clear();
    announce(std::string(publishedCollectionPrefix));
}

std::optional<ContentEntryValue> EnvironmentContentProvider::value(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>&) const
{
    const auto package = package_.lock();
    if (!package)
        return std::nullopt;
    const auto entry = EnvironmentContentEntry::fromIdentifier(identifier);
    if (!entry)
        return std::nullopt;
    const auto& store = package->store();
    const auto& heroes = package->heroProducts();
    const auto firstHero = [&](auto read) { return textValue(heroes.empty() ? std::string() : read(heroes.front())); };
    switch (entry->kind) {
    case Case::publishedString: {
        const auto found = publishedStrings_.find(entry->id);
        if (found == publishedStrings_.end())
            return std::nullopt;
        return textValue(found->second.identifier);
    }
    case Case::publishedCollection: {
        const auto found = publishedCollections_.find(entry->id);
        if (found == publishedCollections_.end())
            return std::nullopt;
        return collectionLookup(found->second.collectionEntries, identifier, *entry, bindingIdentifier);
    }
    case Case::countryName:
        return textValue(store.country.countryName);
    case Case::countryCode:
        return textValue(store.country.countryCode2L);
    case Case::locale:
        return textValue(package->currentLocale());
    case Case::storeName:
        return textValue(store.storeName);
    case Case::storeNumber:
        return textValue(store.storeNumber);
    case Case::hostDeviceMPN:
        return textValue(package->hostDeviceMPN);
    case Case::hostDevicePMID:
        return textValue(package->hostDevicePMID);
    case Case::heroProductMpns:
        return collectionLookup(collectionEntries(partNumbers(heroes)), identifier, *entry, bindingIdentifier);
    case Case::heroCustomClassCode:
        return firstHero([](const Product& product) { return product.customClassCode; });
    case Case::heroCustomSubClassCode:
        return firstHero([](const Product& product) { return product.customSubClassCode; });
    case Case::heroCustomPPNCode:
        return firstHero([](const Product& product) { return product.customPPNCode; });
    case Case::heroFullCustomSubClassCode:
        return firstHero([](const Product& product) { return product.fullCustomSubClassCode(); });
    case Case::heroFullCustomPPNCode:
        return firstHero([](const Product& product) { return product.fullCustomPPNCode(); });
    case Case::syncedAccessories:
        return collectionLookup(
            collectionEntries(partNumbers(package->accessories())), identifier, *entry, bindingIdentifier);
    case Case::legalDisclaimers:
        return collectionContentValue(collectionEntries({std::string(legalDisclaimerPlaceholder)}), identifier, *entry);
    }
    return std::nullopt;
}

std::optional<ContentDataEntry> EnvironmentContentProvider::contentEntry(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>& productIdentifier) const
{
    if (const auto entry = EnvironmentContentEntry::fromIdentifier(identifier)) {
        if (const auto answer = value(identifier, bindingIdentifier, productIdentifier)) {
            const auto source = title();
            if (answer->stringValue)
                return ContentDataEntry(
                    "public.text", entry->key(), entry->identifier(), answer->stringValue, source, false);
            if (answer->collectionValue) {
                ContentDataEntry collection(
                    "public.collection", entry->key(), entry->identifier(), std::nullopt, source, false);
                collection.collection
                    = makeCollectionItemEntries(*answer->collectionValue, entry->identifier(), source, entry->key());
                return collection;
            }
            // An item without the field: the search ends here.
            return std::nullopt;
        }
    }
    return customStageEntry(identifier, bindingIdentifier, productIdentifier);
}

std::optional<ContentDataEntry> EnvironmentContentProvider::customStageEntry(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>& productIdentifier) const
{
    const auto match = std::ranges::find_if(
        customEntries_, [&](const auto& item) { return !item.first.empty() && identifier.starts_with(item.first); });
    if (match == customEntries_.end())
        return std::nullopt;
    const auto& [key, descriptor] = *match;

    const auto suffix = withoutEvery(identifier, key + "_");
    std::string target = suffix;
    if (!suffix.empty()) {
        const auto suffixPieces = pieces(suffix);
        const auto targetPieces = pieces(descriptor.identifier);
        if (suffixPieces.size() >= targetPieces.size()) {
            std::string rest;
            for (std::size_t index = targetPieces.size(); index < suffixPieces.size(); ++index)
                rest += (index == targetPieces.size() ? "" : ".") + std::string(suffixPieces[index]);
            target = rest.empty() ? descriptor.identifier : descriptor.identifier + "." + rest;
        }
    }

    const bool onProduct = productIdentifier && descriptor.replaceForCurrentDevice;
    std::string final;
    if (bindingIdentifier) {
        auto scope = rebasedIdentifier(*bindingIdentifier, descriptor.identifier);
        if (onProduct)
            scope = rebasedIdentifier(scope, *productIdentifier);
        final = rebasedIdentifier(target, scope);
    } else {
        final = onProduct ? rebasedIdentifier(target, *productIdentifier) : target;
    }

    const auto package = package_.lock();
    if (!package)
        return PackageContentProvider::emptyContentDataEntry();
    const auto content = package->contentData(package->currentLocale());
    const auto found = content->entriesByID.find(final);
    if (found == content->entriesByID.end())
        return PackageContentProvider::emptyContentDataEntry();
    return found->second;
}

std::vector<ContentDataDictionary> EnvironmentContentProvider::subdictionaries() const
{
    const auto package = package_.lock();
    if (!package)
        return {};
    ContentDataDictionary values;
    values.value = "Published Values";
    values.identifier = "environment.publishedValues";
    values.entries.emplace();
    values.dictionaries.emplace();
    for (const auto& [id, descriptor] : publishedStrings_) {
        if (auto entry
            = contentEntry(EnvironmentContentEntry::publishedString(id).identifier(), std::nullopt, std::nullopt))
            values.entries->push_back(std::move(*entry));
    }
    for (const auto& [id, descriptor] : publishedCollections_) {
        if (auto entry
            = contentEntry(EnvironmentContentEntry::publishedCollection(id).identifier(), std::nullopt, std::nullopt))
            values.entries->push_back(std::move(*entry));
    }
    std::vector<ContentDataDictionary> dictionaries{std::move(values)};
    for (const auto& [key, descriptor] : customEntries_) {
        if (auto dictionary = customEntryDictionary(key, descriptor, *package))
            dictionaries.push_back(std::move(*dictionary));
    }
    return dictionaries;
}

std::optional<ContentDataDictionary> EnvironmentContentProvider::customEntryDictionary(
    const std::string& key, const CustomEntryDescriptor& descriptor, Package& package) const
{
    const auto content = package.contentData(package.currentLocale());
    const auto prefix = key + "_";
    for (const auto& top : content->contentDataDictionaries) {
        if (const auto found = top.dictionary(descriptor.identifier)) {
            auto prefixed = prefixingIdentifiers(*found, prefix);
            ContentDataDictionary dictionary;
            dictionary.value = key;
            dictionary.title = found->title;
            dictionary.identifier = key;
            dictionary.entries = std::move(prefixed.entries);
            dictionary.dictionaries = std::move(prefixed.dictionaries);
            dictionary.imageArray = std::move(prefixed.imageArray);
            return dictionary;
        }
    }
    const auto entry = content->entriesByID.find(descriptor.identifier);
    if (entry == content->entriesByID.end())
        return std::nullopt;
    auto prefixed = prefixingIdentifiers(entry->second, prefix);
    ContentDataDictionary dictionary;
    dictionary.value = key;
    dictionary.identifier = key;
    if (prefixed.collectionItemEntries)
        dictionary.entries = std::move(*prefixed.collectionItemEntries);
    else
        dictionary.entries = std::vector<ContentDataEntry>{std::move(prefixed)};
    dictionary.dictionaries.emplace();
    return dictionary;
}

std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> EnvironmentContentProvider::entryDescriptors() const
{
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> descriptors;
    for (const auto& entry : EnvironmentContentEntry::allCases())
        descriptors.push_back(std::make_shared<const EnvironmentEntryDescriptor>(entry));
    return descriptors;
}

std::shared_ptr<const CustomContentEntryDescriptor> EnvironmentContentProvider::entryDescriptor(
    std::string_view identifier) const
{
    auto descriptor = EnvironmentEntryDescriptor::make(identifier);
    if (!descriptor)
        return nullptr;
    return std::make_shared<const EnvironmentEntryDescriptor>(std::move(*descriptor));
}

} // namespace vitrane::core
