#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/CustomContentProvider.h"

namespace vitrane::core {

class SyncedAccessoriesProviderManager;

// The content entry offered for one synced accessory: "syncedAccessories." followed by its part
// number.
class SyncedAccessoryContentEntryDescriptor final : public CustomContentEntryDescriptor {
public:
    static constexpr std::string_view prefix = "syncedAccessories";

    explicit SyncedAccessoryContentEntryDescriptor(std::string mpn);
    // Every identifier names an accessory (see mpn()), so there always is one.
    static std::optional<SyncedAccessoryContentEntryDescriptor> make(std::string_view identifier);
    // The first dot-separated part after a leading "syncedAccessories" part, else the first part:
    // "syncedAccessories.X.y" gives X, "a.b" gives a; "syncedAccessories" and "" stay as they are.
    static std::string mpn(std::string_view identifier);

    const std::string& partNumber() const { return mpn_; }
    std::string key() const override { return mpn_; }
    std::string identifier() const override;

private:
    std::string mpn_;
};

// Answers the bindings of a synced-accessories node's children from the content of each accessory:
// an item's provider carries the accessory's part number as binding identifier, and an identifier
// written against any accessory ("MPN.field") is rebased onto it. Registered under the node's
// state key; it marks the node's direct children. Content is read afresh at every call, from the
// current locale of the manager's provider's package.
class SyncedAccessoriesContentProvider final : public CustomContentProvider {
public:
    explicit SyncedAccessoriesContentProvider(std::shared_ptr<SyncedAccessoriesProviderManager> manager);

    // The node's shared manager, then a new provider holding it.
    static std::shared_ptr<CustomContentProvider> provider(
        const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);

    const std::shared_ptr<SyncedAccessoriesProviderManager>& manager() const { return manager_; }

    std::string title() const override { return "Synced Accessories"; }
    std::string identifier() const override;
    // The entry rebased onto the asking provider's binding identifier, else the identifier's own
    // entry, else the shared empty entry: never none.
    std::optional<ContentDataEntry> contentEntry(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    // A text only: the entry value of the identifier (else of `alternateIdentifier`), replaced by
    // the value of the first dictionary found for the identifier that has one, and by the value of
    // a top-level dictionary of that identifier. None without a text.
    std::optional<ContentEntryValue> value(std::string_view identifier,
        const std::optional<std::string>& alternateIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    // Per part number, the first top-level dictionary of that identifier titled "accessory".
    std::vector<ContentDataDictionary> subdictionaries() const override;
    // One per part number, in order, duplicates kept.
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override;
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view identifier) const override;

private:
    std::shared_ptr<SyncedAccessoriesProviderManager> manager_;
};

} // namespace vitrane::core
