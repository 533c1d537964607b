#include "content/productcomponents/PersonalizedCompareContentProvider.h"

#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/extensions/StringExtensions.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

std::string_view PersonalizedCompareContentEntry::rawValue(Case entry)
{
    switch (entry) {
    case Case::compareLink:
        return "compareLink";
    case Case::selectedDeviceIdentifier:
        return "selectedDeviceIdentifier";
    case Case::uuid:
        return "uuid";
    }
    return "";
}

std::optional<PersonalizedCompareContentEntry::Case> PersonalizedCompareContentEntry::fromRawValue(
    std::string_view rawValue)
{
    for (const auto entry : allCases()) {
        if (PersonalizedCompareContentEntry::rawValue(entry) == rawValue)
            return entry;
    }
    return std::nullopt;
}

std::optional<PersonalizedCompareContentEntry> PersonalizedCompareContentEntry::make(std::string_view identifier)
{
    const auto entry = fromRawValue(foundation::replacingOccurrences(identifier, prefix, ""));
    if (!entry)
        return std::nullopt;
    return PersonalizedCompareContentEntry(*entry);
}

PersonalizedCompareContentProvider::PersonalizedCompareContentProvider(
    std::shared_ptr<PersonalizedCompareManager> manager)
    : manager_(std::move(manager))
{
    // Values are read at each call; the subscription only ties the provider to its manager's life.
    if (manager_)
        cancellables_.push_back(manager_->objectWillChange().sink([](const auto&) {}));
}

std::shared_ptr<CustomContentProvider> PersonalizedCompareContentProvider::provider(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    if (!contentProvider || !viewData)
        return nullptr;
    return std::make_shared<PersonalizedCompareContentProvider>(
        PersonalizedCompareManager::shared(contentProvider->network(), contentProvider->package(), viewData));
}

std::string PersonalizedCompareContentProvider::identifier() const
{
    return manager_ && manager_->viewData() ? manager_->viewData()->statePropertyKey() : std::string();
}

std::optional<ContentEntryValue> PersonalizedCompareContentProvider::value(
    std::string_view identifier, const std::optional<std::string>&, const std::optional<std::string>&) const
{
    const auto entry = PersonalizedCompareContentEntry::make(identifier);
    if (!entry || !manager_)
        return std::nullopt;
    ContentEntryValue value;
    switch (entry->entry()) {
    case PersonalizedCompareContentEntry::Case::compareLink:
        value.stringValue = manager_->link.get().value_or("");
        break;
    case PersonalizedCompareContentEntry::Case::selectedDeviceIdentifier:
        value.stringValue = manager_->selectedDeviceIdentifier().get().value_or("none");
        break;
    case PersonalizedCompareContentEntry::Case::uuid:
        value.stringValue = manager_->guid().value_or("none");
        break;
    }
    return value;
}

std::vector<std::shared_ptr<const CustomContentEntryDescriptor>>
PersonalizedCompareContentProvider::entryDescriptors() const
{
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> descriptors;
    for (const auto entry : PersonalizedCompareContentEntry::allCases())
        descriptors.push_back(std::make_shared<PersonalizedCompareContentEntry>(entry));
    return descriptors;
}

std::shared_ptr<const CustomContentEntryDescriptor> PersonalizedCompareContentProvider::entryDescriptor(
    std::string_view identifier) const
{
    const auto entry = PersonalizedCompareContentEntry::make(identifier);
    if (!entry)
        return nullptr;
    return std::make_shared<PersonalizedCompareContentEntry>(*entry);
}

} // namespace vitrane::core
