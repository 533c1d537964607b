#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/offers/OffersFilterData.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class OfferProviderManager;
class PackageContentProvider;
enum class PaymentType;

// An offers-filter node on the page: up to three rows of choices over the package's offer
// manager (the trade-in state with a clear button, the payment type, the storage capacity) and an
// appearance trigger below them. Every look is a template child of the node, addressed by section
// and item (`views[s].views[i]`: header, selected, not selected); a choice writes the manager's
// selection, then runs the record's actions for it, then tracks the node's event for it. The view
// keeps no state: it re-renders on every change of the manager or of the node.
class OffersFilterView final : public platform::ui::Component {
public:
    OffersFilterView(std::shared_ptr<OfferProviderManager> manager, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<PackageContentProvider> contentProvider);

    const std::shared_ptr<OfferProviderManager>& manager() const { return manager_; }
    // The node's record as decoded, else a default record; variations are not applied.
    OffersFilterData data() const;
    // The face of the filter's provider: what settings resolve against and actions run with.
    std::shared_ptr<ui::ContentProvider> contentProvider() const;

    // The template at a section and item; a blank node when either is out of range.
    std::shared_ptr<ui::ViewData> templateNode(std::size_t section, std::size_t item) const;

    // Puts choices that are no longer options back onto the first option (pay in full, "" when
    // there is none), the payment type before the capacity.
    void repairSelections() const;
    void selectPaymentType(PaymentType type, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    void selectCapacity(const std::string& capacity, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    void clearTradeIn() const;

    // The builder template: three sections ("Trade-In Options", "Payment Type Options", "Storage
    // Options") of three templates each ("Header", "Selected", "Not Selected"), every node below
    // the root auto-generated, the default record as general data.
    static std::shared_ptr<ui::ViewData> templateViewData();
    static std::string_view displayName() { return "Offers Filter"; }
    static std::string_view displayTitle() { return displayName(); }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "OffersFilterView"; }

private:
    platform::ui::View tradeInRow(
        const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    platform::ui::View paymentTypeRow(
        const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    platform::ui::View storageRow(
        const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    platform::ui::View row(std::size_t section, const OffersFilterData& data,
        const std::shared_ptr<ui::CompositeSettings>& settings, std::vector<platform::ui::View> items) const;
    platform::ui::View clearButton(
        const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    // The same filter, for the closures of taps and appearances.
    OffersFilterView copy() const;
    // A provider like the filter's, bound to one option.
    std::shared_ptr<ui::ContentProvider> optionProvider(const std::string& option) const;

    std::shared_ptr<OfferProviderManager> manager_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
};

} // namespace vitrane::core
