#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/CustomContentProvider.h"

namespace vitrane::core {

class CurrentProductProviderManager;
class Package;

// The content dictionary a dotted identifier names in the package's current-locale content: the
// top-level dictionary named by the first part; for a two-part identifier, its sub-dictionary of the
// whole identifier. None when either is missing. Parts are the non-empty pieces between dots, so
// "" has none (and finds none), ".x" is the one part "x" and "a..b" the two parts "a" and "b".
std::optional<ContentDataDictionary> findCollectionEntry(std::string_view identifier, Package& package);

// What a current-product node offers the page: its current product's identifier (the product of the
// nodes that name it as their product provider), the fixed compare-to device's content under the
// prefix "compareDevice_", and the identifiers a binding stands for under each product. It is
// registered under the node's state key and leaves the node's children untouched.
class CurrentProductContentProvider final : public CustomContentProvider {
public:
    static constexpr std::string_view compareIdentiferPrefix = "compareDevice_";

    explicit CurrentProductContentProvider(std::shared_ptr<CurrentProductProviderManager> manager);

    static std::shared_ptr<CustomContentProvider> provider(
        const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);

    const std::shared_ptr<CurrentProductProviderManager>& manager() const { return manager_; }
    std::optional<std::string> currentProductIdentifier() const;
    bool choosesCurrentProduct() const override { return true; }
    std::optional<std::string> chosenProductIdentifier() const override { return currentProductIdentifier(); }

    std::string title() const override { return "Current Product"; }
    std::string identifier() const override;
    std::string displayName() const override;
    bool hasEntryDescriptors() const override { return false; }
    ContentDataDictionary contentDictionary() const override;
    std::optional<ContentDataEntry> contentEntry(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    // No values of its own.
    std::optional<ContentEntryValue> value(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override { return {}; }
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view) const override
    {
        return nullptr;
    }
    std::set<std::string> rebasedIdentifiers(std::string_view binding) const override;

private:
    std::shared_ptr<Package> package() const;

    std::shared_ptr<CurrentProductProviderManager> manager_;
};

} // namespace vitrane::core
