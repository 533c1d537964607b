#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/backend/OffersDictionary.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class CascadeAnimationController;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class OfferProviderManager;
class PackageContentProvider;

// An offers-display node on the page: the plans the package's offer manager filtered for the
// current choices, as group headers and offer cards one below the other, or the no-offer message.
// Children by position: 0 the header, 1 the pay-in-full card, 2 the pay-monthly card, 3 the
// no-offer message. Every header and card shows its own copy of its template (fresh identifiers
// throughout, registered with the page's disclaimers) bound through a provider of its own to the
// group name or the plan's offer; the cards come in one after another with the node's cascade.
//
// Every change the manager announces empties the copies, resets the cascade and starts a new
// session; the session and the three choices make the cache key that ends every item's identity,
// so the whole list is built afresh from new copies.
class OffersDisplayView final : public platform::ui::Component {
public:
    // One entry of the list: a header of a group, a card of a plan, or the no-offer message.
    struct OfferViewType {
        enum class Kind { header, offerCard, noOfferMessage };
        Kind kind = Kind::noOfferMessage;
        std::string groupId;
        OfferPlan offer;
        std::string viewId;

        // The view identifier; "noOfferMessage" for the message.
        std::string id() const { return kind == Kind::noOfferMessage ? std::string("noOfferMessage") : viewId; }
    };

    // What the view keeps while its identity lasts.
    struct State {
        std::int64_t animationSession = 0;
        std::string viewDataCacheSession;
        std::map<std::string, std::shared_ptr<ui::ViewData>, std::less<>> viewDataCache;
        std::shared_ptr<ui::CascadeAnimationController> cascadeAnimationController;
    };

    // Upgrades a node saved with three children: it gets the fourth, the no-offer message.
    OffersDisplayView(std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider);

    const std::shared_ptr<OfferProviderManager>& manager() const { return manager_; }

    // The identity of a plan: offer, display price, order, group order and installments (0 when
    // absent), joined with "-".
    static std::string offerPlanId(const OfferPlan& plan);
    // The session, the selected capacity, the payment type and the trade-in device ("" without),
    // joined with "-".
    std::string cacheKey(std::int64_t animationSession) const;
    // The list the view shows for a session.
    std::vector<OfferViewType> offerViews(std::int64_t animationSession) const;

    // The custom node of the kind with four auto-generated stacks: "Header", "In-Full Offer
    // Template", "Monthly Offer Template" and "No Offer Template".
    static std::shared_ptr<ui::ViewData> templateViewData();
    static std::string_view displayName() { return "Offers Display"; }
    static std::string_view displayTitle() { return displayName(); }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "OffersDisplayView"; }

private:
    // The copy of the child at the position for an item, from the cache while the key holds.
    std::shared_ptr<ui::ViewData> templateCopy(
        const std::shared_ptr<State>& state, std::ptrdiff_t position, const std::string& viewId) const;
    std::shared_ptr<PackageContentProvider> itemProvider(const std::string& bindingIdentifier) const;

    std::shared_ptr<OfferProviderManager> manager_;
    std::shared_ptr<ui::CascadeAnimationController> cascadeAnimationController_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
};

} // namespace vitrane::core
