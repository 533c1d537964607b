// The complex views of this folder, registered with the package's catalogues: the offers provider,
// filter and display and the trade-in picker.

#include "content/offers/OfferProviderManager.h"
#include "content/offers/OffersContentProvider.h"
#include "content/offers/OffersDisplayView.h"
#include "content/offers/OffersFilterView.h"
#include "content/offers/OffersProviderView.h"
#include "content/offers/TradeInPickerManager.h"
#include "content/offers/TradeInPickerView.h"
#include "content/package/PackageCloseHooks.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/ComplexViewCatalogue.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

using NodePointer = std::shared_ptr<ui::ViewData>;
using ProviderPointer = std::shared_ptr<PackageContentProvider>;

// One offers manager per package, shared by every offer component.
platform::ui::View offersProviderView(const ProviderPointer& provider, const NodePointer& node)
{
    auto manager = OfferProviderManager::shared(provider);
    registerComplexProvider(ComplexViewType::offersProvider, provider, node);
    return platform::ui::makeView<OffersProviderView>(std::move(manager), node, firstOrBlank(node->views()), provider);
}

platform::ui::View offersFilterView(const ProviderPointer& provider, const NodePointer& node)
{
    return platform::ui::makeView<OffersFilterView>(OfferProviderManager::shared(provider), node, provider);
}

platform::ui::View offersDisplayView(const ProviderPointer& provider, const NodePointer& node)
{
    return platform::ui::makeView<OffersDisplayView>(node, provider);
}

platform::ui::View tradeInPickerView(const ProviderPointer& provider, const NodePointer& node)
{
    return TradeInPickerView::make(node, provider);
}

struct OffersDisplayDescriptor {
    // Its general data stays at the node's default.
    static std::shared_ptr<ui::ViewData> templateViewData() { return OffersDisplayView::templateViewData(); }
    static std::string_view displayName() { return "Offers Display"; }
    static std::string_view displayTitle() { return displayName(); }
};

struct OffersFilterDescriptor {
    static std::shared_ptr<ui::ViewData> templateViewData() { return OffersFilterView::templateViewData(); }
    static std::string_view displayName() { return "Offers Filter"; }
    static std::string_view displayTitle() { return displayName(); }
};

} // namespace

void registerOfferViews(ComplexViewCatalogue& catalogue)
{
    catalogue.add(ComplexViewType::offersProvider,
        {.view = ComplexViewKind::of<&offersProviderView>(),
            .customProvider = &OffersContentProvider::provider,
            .inventoried = true});
    catalogue.add(ComplexViewType::offersFilter,
        {.view = ComplexViewKind::of<&offersFilterView>(),
            .descriptor = ComplexViewDescriptor::of<OffersFilterDescriptor>()});
    catalogue.add(ComplexViewType::offersDisplay,
        {.view = ComplexViewKind::of<&offersDisplayView>(),
            .descriptor = ComplexViewDescriptor::of<OffersDisplayDescriptor>()});
    catalogue.add(ComplexViewType::tradeInPicker,
        {.view = ComplexViewKind::of<&tradeInPickerView>(),
            .descriptor = ComplexViewDescriptor::of<TradeInPickerView>()});
}

void registerOfferCloseHooks(PackageCloseHooks& hooks)
{
    hooks.add(200, "offer provider", &OfferProviderManager::removeManagers);
    hooks.add(400, "trade-in pickers", &TradeInPickerManager::removeManagers);
}

} // namespace vitrane::core
