#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/CustomContentProvider.h"
#include "platform/reactive/Cancellable.h"

namespace vitrane::core {

class PersonalizedCompareManager;

// The values a personalised-compare node offers its descendants, bound as
// "personalizedCompare.<raw value>".
class PersonalizedCompareContentEntry final : public CustomContentEntryDescriptor {
public:
    enum class Case { compareLink, selectedDeviceIdentifier, uuid };

    static constexpr std::string_view prefix = "personalizedCompare.";

    explicit PersonalizedCompareContentEntry(Case entry)
        : case_(entry)
    {
    }

    static std::array<Case, 3> allCases() { return {Case::compareLink, Case::selectedDeviceIdentifier, Case::uuid}; }
    static std::string_view rawValue(Case entry);
    // Exact raw values only: no case folding, no trimming.
    static std::optional<Case> fromRawValue(std::string_view rawValue);
    // The entry of a binding identifier: every occurrence of the prefix is removed (wherever it
    // stands), the rest must be a raw value.
    static std::optional<PersonalizedCompareContentEntry> make(std::string_view identifier);

    Case entry() const { return case_; }
    std::string key() const override { return std::string(rawValue(case_)); }
    std::string identifier() const override { return std::string(prefix) + key(); }

    bool operator==(const PersonalizedCompareContentEntry& other) const { return case_ == other.case_; }

private:
    Case case_;
};

// The link, the selected device and the guid of a personalised-compare node's manager, read at
// every call. Registered under the key of the manager's node; its children consult it alone.
class PersonalizedCompareContentProvider final : public CustomContentProvider {
public:
    explicit PersonalizedCompareContentProvider(std::shared_ptr<PersonalizedCompareManager> manager);

    static std::shared_ptr<CustomContentProvider> provider(
        const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);

    const std::shared_ptr<PersonalizedCompareManager>& manager() const { return manager_; }

    std::string title() const override { return "Personalize Compare"; }
    std::string displayName() const override { return "Personalize Compare"; }
    // The state-property key of the manager's node, read afresh.
    std::string identifier() const override;
    // "" before a link arrives; "none" without a selected device or guid; none for other identifiers.
    std::optional<ContentEntryValue> value(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override;
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view identifier) const override;

private:
    std::shared_ptr<PersonalizedCompareManager> manager_;
    std::vector<platform::AnyCancellable> cancellables_;
};

} // namespace vitrane::core
