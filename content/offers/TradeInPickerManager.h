#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/backend/OffersDictionary.h"
#include "content/offers/TradeInPickerViewData.h"
#include "content/providers/ComplexViewBuilders.h"

namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class OfferProviderManager;
class Package;
class PackageContentProvider;

// The trade-in device that stands for the choice of no trade-in: "none", worth 0, shown as "", no
// capacity, order 0 (present). Made once, on first use.
const TradeInDevice& noTradeIn();

// What a trade-in picker node reads and writes: the trade-in devices of the package content,
// grouped and in display order, and the device chosen. It keeps no choice of its own: the choice
// is the offer manager's trade-in identifier and capacity, so every offer view follows it. One per
// node (by its state key), kept in a process-wide table until its package closes; fetching it
// again hands it the newest provider and that provider's offer manager. Every list is read afresh
// from the content. Main thread only.
class TradeInPickerManager : public PackageViewManagers<TradeInPickerManager> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // The node's manager, made on first request; a manager found is handed this provider and the
    // provider's offer manager (its node stays the one it was made with).
    static std::shared_ptr<TradeInPickerManager> shared(
        const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);
    // Whether the manager serves the package (by its manifest's identifier); removeManagers()
    // drops such managers when the package closes.
    bool belongsTo(const Package& package) const;

    TradeInPickerManager(Passkey, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<OfferProviderManager> offerManager);

    // For variation resolution (VariableCustomDataAccessor).
    const ui::ViewData& viewData() const { return *viewData_; }
    const std::shared_ptr<ui::ViewData>& viewDataPointer() const { return viewData_; }
    // The node's settings; the default record when its general data does not read.
    TradeInPickerViewData customData() const;
    const ui::ContentProvider& contentProvider() const;
    const std::shared_ptr<PackageContentProvider>& packageContentProvider() const { return contentProvider_; }
    const std::shared_ptr<OfferProviderManager>& offerManager() const { return offerManager_; }

    // The content device of the offer manager's trade-in identifier and capacity (absent
    // capacities match each other only); absent without an identifier or a matching device, so
    // the choice of no trade-in reads back as absent.
    std::optional<TradeInDevice> selectedTradeInDevice() const;
    // Stores the identifier, then the capacity, in the offer manager (each write recomputes its
    // offers); absent and the no-trade-in device clear both.
    void setSelectedTradeInDevice(const std::optional<TradeInDevice>& device);

    // The content devices within the bound collection's sub-dictionaries (all of them when the
    // binding names no collection or the collection has no sub-dictionary list), after the
    // no-trade-in device, grouped by identifier in content order.
    std::map<std::string, std::vector<TradeInDevice>> groupedTradeInDevices() const;
    // "none", then the identifier of every content device (the collection does not apply) by the
    // order of its last device (absent counts 0); equal orders keep content order.
    std::vector<std::string> allTradeInDeviceIds() const;

private:
    // The trade-in devices of the offer manager's package in its current locale.
    std::vector<TradeInDevice> contentTradeInDevices() const;

    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<OfferProviderManager> offerManager_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
};

} // namespace vitrane::core
