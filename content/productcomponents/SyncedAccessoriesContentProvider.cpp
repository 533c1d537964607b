#include "content/productcomponents/SyncedAccessoriesContentProvider.h"

#include <utility>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

// The current locale's content of the manager's package, read now; none without a package.
std::shared_ptr<ContentData> currentContent(const SyncedAccessoriesProviderManager& manager)
{
    const auto& package = manager.packageContentProvider()->package();
    return package ? package->currentContentData() : nullptr;
}

const ContentDataEntry* entryOf(const ContentData& content, std::string_view identifier)
{
    const auto found = content.entriesByID.find(std::string(identifier));
    return found == content.entriesByID.end() ? nullptr : &found->second;
}

// The value of the entry filed under the identifier of the entry filed under `identifier`.
std::optional<std::string> indexedValue(const ContentData& content, std::string_view identifier)
{
    const auto* entry = entryOf(content, identifier);
    if (!entry)
        return std::nullopt;
    const auto* own = entryOf(content, entry->identifier);
    return own ? own->value : std::nullopt;
}

} // namespace

SyncedAccessoryContentEntryDescriptor::SyncedAccessoryContentEntryDescriptor(std::string mpn)
    : mpn_(std::move(mpn))
{
}

std::optional<SyncedAccessoryContentEntryDescriptor> SyncedAccessoryContentEntryDescriptor::make(
    std::string_view identifier)
{
    return SyncedAccessoryContentEntryDescriptor(mpn(identifier));
}

std::string SyncedAccessoryContentEntryDescriptor::mpn(std::string_view identifier)
{
    const auto firstDot = identifier.find('.');
    if (firstDot == std::string_view::npos)
        return std::string(identifier);
    if (identifier.substr(0, firstDot) != prefix)
        return std::string(identifier.substr(0, firstDot));
    const auto rest = identifier.substr(firstDot + 1);
    return std::string(rest.substr(0, rest.find('.')));
}

std::string SyncedAccessoryContentEntryDescriptor::identifier() const
{
    return std::string(prefix) + "." + mpn_;
}

SyncedAccessoriesContentProvider::SyncedAccessoriesContentProvider(
    std::shared_ptr<SyncedAccessoriesProviderManager> manager)
    : manager_(std::move(manager))
{
}

std::shared_ptr<CustomContentProvider> SyncedAccessoriesContentProvider::provider(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    return std::make_shared<SyncedAccessoriesContentProvider>(
        SyncedAccessoriesProviderManager::shared(contentProvider, viewData));
}

std::string SyncedAccessoriesContentProvider::identifier() const
{
    return manager_->viewData().statePropertyKey();
}

std::optional<ContentDataEntry> SyncedAccessoriesContentProvider::contentEntry(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>&) const
{
    if (const auto content = currentContent(*manager_)) {
        if (bindingIdentifier) {
            if (const auto* rebased = entryOf(*content, rebasedIdentifier(identifier, *bindingIdentifier)))
                return *rebased;
        }
        if (const auto* own = entryOf(*content, identifier))
            return *own;
    }
    return PackageContentProvider::emptyContentDataEntry();
}

std::optional<ContentEntryValue> SyncedAccessoriesContentProvider::value(std::string_view identifier,
    const std::optional<std::string>& alternateIdentifier, const std::optional<std::string>&) const
{
    const auto content = currentContent(*manager_);
    if (!content)
        return std::nullopt;
    std::optional<std::string> value;
    if (entryOf(*content, identifier))
        value = indexedValue(*content, identifier);
    else if (alternateIdentifier && entryOf(*content, *alternateIdentifier))
        value = indexedValue(*content, *alternateIdentifier);

    for (const auto& dictionary : content->contentDataDictionaries) {
        if (const auto match = dictionary.dictionary(identifier)) {
            if (match->value)
                value = match->value;
            break;
        }
    }
    for (const auto& dictionary : content->contentDataDictionaries) {
        if (dictionary.identifier == identifier) {
            if (dictionary.value)
                value = dictionary.value;
            break;
        }
    }
    if (!value)
        return std::nullopt;
    return ContentEntryValue{std::move(value), std::nullopt};
}

std::vector<ContentDataDictionary> SyncedAccessoriesContentProvider::subdictionaries() const
{
    std::vector<ContentDataDictionary> found;
    const auto content = currentContent(*manager_);
    if (!content)
        return found;
    for (const auto& mpn : manager_->syncedAccessoriesMPNs.get()) {
        for (const auto& dictionary : content->contentDataDictionaries) {
            if (dictionary.identifier == mpn && dictionary.title == "accessory") {
                found.push_back(dictionary);
                break;
            }
        }
    }
    return found;
}

std::vector<std::shared_ptr<const CustomContentEntryDescriptor>>
SyncedAccessoriesContentProvider::entryDescriptors() const
{
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> descriptors;
    for (const auto& mpn : manager_->syncedAccessoriesMPNs.get())
        descriptors.push_back(std::make_shared<const SyncedAccessoryContentEntryDescriptor>(mpn));
    return descriptors;
}

std::shared_ptr<const CustomContentEntryDescriptor> SyncedAccessoriesContentProvider::entryDescriptor(
    std::string_view identifier) const
{
    return std::make_shared<const SyncedAccessoryContentEntryDescriptor>(
        SyncedAccessoryContentEntryDescriptor::mpn(identifier));
}

} // namespace vitrane::core
