#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/backend/OffersDictionary.h"
#include "content/model/Product.h"
#include "content/providers/ComplexViewBuilders.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

class ContentData;
class Package;
class PackageContentProvider;

// The offer state of one package, shared by every offer component of it: the product the offers
// are for, the shopper's choices (trade-in device and capacity, payment type, capacity), the
// options for them, the starting prices and the plans of the current choice, filtered, grouped and
// sorted. The published fields announce before they store, so a choice made in one component
// shows at once in all. Used on the main thread; what notifications change is taken there.
//
// Every manager follows the hero-product, content-refresh, session-reset and locale-refresh
// notifications of any package, whichever package posts them.
class OfferProviderManager : public PackageViewManagers<OfferProviderManager>,
                             public platform::ObservableObject,
                             public std::enable_shared_from_this<OfferProviderManager> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // The manager of the provider's package (by the manifest's identifier), made on first request;
    // a manager found is handed this provider. Main thread only.
    static std::shared_ptr<OfferProviderManager> shared(const std::shared_ptr<PackageContentProvider>& contentProvider);
    // Whether the manager serves the package (by its manifest's identifier); removeManagers()
    // drops such managers when the package closes.
    bool belongsTo(const Package& package) const;

    OfferProviderManager(Passkey, std::shared_ptr<PackageContentProvider> contentProvider);
    ~OfferProviderManager() override;

    // ---- plain state
    const std::shared_ptr<PackageContentProvider>& contentProvider() const { return contentProvider_; }
    const std::optional<Product>& currentHeroProduct() const { return currentHeroProduct_; }
    // Refreshes everything when the product differs from the current one in name, part number or
    // any of the three codes.
    void setCurrentHeroProduct(std::optional<Product> product);
    // "<class>.<sub-class>" of the hero product; "." without one.
    std::string heroProductClassCode() const;
    const std::map<std::string, PaymentType>& offerPaymentTypeCache() const { return offerPaymentTypeCache_; }
    const std::string& defaultTradeInIdentifier() const { return defaultTradeInIdentifier_; }
    const std::optional<std::string>& defaultTradeInDeviceCapacity() const { return defaultTradeInDeviceCapacity_; }
    const std::optional<std::vector<OffersDictionary>>& offersForCurrentDevice() const
    {
        return offersForCurrentDevice_;
    }
    const std::optional<std::vector<OfferLookup>>& offerLookupsForCurrentDevice() const
    {
        return offerLookupsForCurrentDevice_;
    }
    const std::optional<std::string>& lowestPayInFullPriceWithNoTradeIn() const
    {
        return lowestPayInFullPriceWithNoTradeIn_;
    }
    const std::optional<std::string>& lowestPayInFullPriceWithTradeIn() const
    {
        return lowestPayInFullPriceWithTradeIn_;
    }
    const std::optional<std::string>& lowestMonthlyPriceWithNoTradeIn() const
    {
        return lowestMonthlyPriceWithNoTradeIn_;
    }
    const std::optional<OfferPlan>& lowestMonthlyOfferWithDefaultTradeIn() const
    {
        return lowestMonthlyOfferWithDefaultTradeIn_;
    }
    const std::vector<OfferPlan>& allFilteredOffersSorted() const { return allFilteredOffersSorted_; }

    // ---- the shopper's choices: each write, of the same value too, stores, publishes and then
    // recomputes the plans of the choice.
    const platform::Published<std::optional<std::string>>& selectedTradeInIdentifier() const
    {
        return selectedTradeInIdentifier_;
    }
    void setSelectedTradeInIdentifier(std::optional<std::string> identifier);
    const platform::Published<std::optional<std::string>>& selectedTradeInCapacity() const
    {
        return selectedTradeInCapacity_;
    }
    void setSelectedTradeInCapacity(std::optional<std::string> capacity);
    const platform::Published<PaymentType>& selectedPaymentType() const { return selectedPaymentType_; }
    void setSelectedPaymentType(PaymentType type);
    const platform::Published<std::string>& selectedCapacity() const { return selectedCapacity_; }
    void setSelectedCapacity(std::string capacity);

    // ---- published results
    const platform::Published<bool>& tradeInSelectionSupported() const { return tradeInSelectionSupported_; }
    const platform::Published<std::vector<PaymentType>>& paymentTypeOptions() const { return paymentTypeOptions_; }
    const platform::Published<std::vector<std::string>>& capacityOptions() const { return capacityOptions_; }
    const platform::Published<std::vector<OfferPlan>>& allFilteredOffers() const { return allFilteredOffers_; }
    const platform::Published<std::vector<std::string>>& sortedGroupNames() const { return sortedGroupNames_; }
    const platform::Published<std::map<std::string, std::vector<OfferPlan>>>& groupedFilteredOffers() const
    {
        return groupedFilteredOffers_;
    }

    // ---- operations
    // Recomputes the product's offers and then the plans of the choice; on the main thread (from
    // elsewhere it is queued there, holding the manager weakly).
    void refresh();
    void updateCurrentDeviceOffers();
    void updateFilteredOffers();
    // The configured payment type, then the first capacity option (or "").
    void resetSelections();
    // The offer code of the hero product in the selected capacity.
    std::optional<std::string> selectedOfferCode() const;
    // The shown value of the selected trade-in device (in the selected trade-in capacity).
    std::optional<std::string> selectedTradeInDeviceMaxValue() const;
    std::vector<PaymentType> availablePaymentTypes() const;
    std::vector<std::string> availableCapacities() const;
    std::vector<OfferPlan> payInFullPlans() const;
    std::vector<OfferPlan> payMonthlyPlans() const;
    void recordPaymentType(PaymentType type, const std::vector<OfferPlan>& plans);

private:
    // The content data of the package's current locale; an empty one without a package.
    std::shared_ptr<ContentData> contentData() const;
    PaymentType configuredPaymentType() const;
    void subscribe();
    void clearTradeInAndReset();
    std::vector<OfferPlan> plans(PaymentType type, const ContentData& content) const;
    std::optional<std::string> selectedOfferCode(const ContentData& content) const;

    std::vector<platform::AnyCancellable> cancellables_;
    std::optional<Product> currentHeroProduct_;
    std::map<std::string, PaymentType> offerPaymentTypeCache_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    platform::Published<std::optional<std::string>> selectedTradeInIdentifier_{this};
    platform::Published<std::optional<std::string>> selectedTradeInCapacity_{this};
    platform::Published<PaymentType> selectedPaymentType_{this, PaymentType::payInFull};
    platform::Published<std::string> selectedCapacity_{this};
    platform::Published<bool> tradeInSelectionSupported_{this, true};
    platform::Published<std::vector<PaymentType>> paymentTypeOptions_{this};
    platform::Published<std::vector<std::string>> capacityOptions_{this};
    std::string defaultTradeInIdentifier_;
    std::optional<std::string> defaultTradeInDeviceCapacity_ = std::string();
    std::optional<std::vector<OffersDictionary>> offersForCurrentDevice_;
    std::optional<std::vector<OfferLookup>> offerLookupsForCurrentDevice_;
    std::optional<std::string> lowestPayInFullPriceWithNoTradeIn_;
    std::optional<std::string> lowestPayInFullPriceWithTradeIn_;
    std::optional<std::string> lowestMonthlyPriceWithNoTradeIn_;
    std::optional<OfferPlan> lowestMonthlyOfferWithDefaultTradeIn_;
    platform::Published<std::vector<OfferPlan>> allFilteredOffers_{this};
    platform::Published<std::vector<std::string>> sortedGroupNames_{this};
    platform::Published<std::map<std::string, std::vector<OfferPlan>>> groupedFilteredOffers_{this};
    std::vector<OfferPlan> allFilteredOffersSorted_;
};

} // namespace vitrane::core
