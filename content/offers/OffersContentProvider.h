#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/CustomContentProvider.h"

namespace vitrane::core {

class ContentData;
class OfferProviderManager;

// One bindable offers text: "offers." and the entry's name ("offers.payInFullPrice"). Every
// "offers." is removed from an identifier before its name is compared exactly, so the bare name
// and a repeated namespace name the same entry.
class OffersContentEntry final : public CustomContentEntryDescriptor {
public:
    enum class Case {
        fromPriceWithNoTradeIn,
        fromPriceWithDefaultTradeIn,
        monthlyFromPriceWithNoTradeIn,
        monthlyFromPriceWithDefaultTradeIn,
        monthlyFromPriceTermsWithDefaultTradeIn,
        defaultTradeInDevice,
        selectedTradeInDevice,
        selectedTradeInDeviceCapacity,
        selectedTradeInDeviceMaxValue,
        defaultTradeInDeviceCapacity,
        capacityOption,
        axCapacityOptionLabel,
        paymentTypeLabel,
        tradeInDeviceMaxValue,
        offerOrder,
        payInFullPrice,
        payMonthlyPrice,
        payMonthlyInstallment,
        cashDiscountedPrice,
        cashDiscountPercentage,
    };
    static constexpr std::string_view namespaceText = "offers";
    static const std::array<Case, 20>& allCases();

    explicit OffersContentEntry(Case kind)
        : kind_(kind)
    {
    }
    // The entry an identifier names, or none.
    static std::optional<OffersContentEntry> make(std::string_view identifier);

    Case kind() const { return kind_; }
    std::string_view rawValue() const;
    std::string key() const override { return std::string(rawValue()); }
    std::string identifier() const override;

    bool operator==(const OffersContentEntry& other) const { return kind_ == other.kind_; }

private:
    Case kind_;
};

// The bindable content of an offers-provider node, read from the package's offer state and its
// current-locale content: the twenty offers texts, whole entries of the default and the selected
// trade-in device under "defaultTradeIn_" and "selectedTradeIn_", and offer-specific entries whose
// keys hold "$$<offer or group>$$". A pure reader; only its "$$" search remembers its finds, for the
// life of the instance. Every offers provider of a package registers under one identifier, so the
// newest answers. Main thread.
class OffersContentProvider final : public CustomContentProvider {
public:
    static constexpr std::string_view providerIdentifier = "offer_content_provider";
    static constexpr std::string_view defualtTradeInIdentiferPrefix = "defaultTradeIn_";
    static constexpr std::string_view selectedTradeInIdentiferPrefix = "selectedTradeIn_";

    // A searched identifier and the item it was searched for.
    struct OfferContentIdentifier {
        std::string entryId;
        std::string offerIdentifier;
        auto operator<=>(const OfferContentIdentifier&) const = default;
    };

    OffersContentProvider(std::shared_ptr<OfferProviderManager> manager, std::shared_ptr<ui::ViewData> viewData);

    static std::shared_ptr<CustomContentProvider> provider(
        const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);

    const std::shared_ptr<OfferProviderManager>& manager() const { return manager_; }

    std::string title() const override { return "Offer"; }
    std::string identifier() const override { return std::string(providerIdentifier); }
    std::optional<ContentDataEntry> contentEntry(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    std::optional<ContentEntryValue> value(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    std::vector<ContentDataDictionary> subdictionaries() const override;
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override;
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view identifier) const override;
    std::set<std::string> rebasedIdentifiers(std::string_view binding) const override;

    // The text of an entry for an item and a product; none only for selectedTradeInDevice.
    std::optional<std::string> text(OffersContentEntry::Case kind, const std::optional<std::string>& item,
        const std::optional<std::string>& product) const;

private:
    std::shared_ptr<ContentData> content() const;
    std::optional<std::string> capacityLabel(
        const std::optional<std::string>& tradeIn, const std::optional<std::string>& capacity, bool assistive) const;
    std::optional<std::string> paymentTypeLabel(const std::optional<std::string>& item) const;
    std::optional<std::string> tradeInValue(
        const std::optional<std::string>& tradeIn, const std::optional<std::string>& capacity) const;
    std::optional<ContentDataEntry> tradeInEntry(
        std::string_view identifier, std::string_view prefix, const std::string& device) const;
    std::optional<ContentDataEntry> offerSpecificEntry(std::string_view identifier, const std::string& item) const;
    std::optional<ContentDataDictionary> tradeInDictionary(
        const std::string& device, std::string_view value, std::string_view prefix) const;

    std::shared_ptr<OfferProviderManager> manager_;
    std::shared_ptr<ui::ViewData> viewData_;
    mutable std::map<OfferContentIdentifier, std::string> customContentSearchCache_;
};

} // namespace vitrane::core
