// The complex views of this folder, registered with the package's catalogues: self checkout, the
// personalised compare, the plural view and the current-product and synced-accessories providers.

#include "content/package/Package.h"
#include "content/package/PackageCloseHooks.h"
#include "content/productcomponents/CurrentProductContentProvider.h"
#include "content/productcomponents/CurrentProductProviderData.h"
#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/productcomponents/CurrentProductProviderView.h"
#include "content/productcomponents/PersonalizedCompareContentProvider.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/PersonalizedCompareView.h"
#include "content/productcomponents/PluralView.h"
#include "content/productcomponents/PluralViewData.h"
#include "content/productcomponents/SelfCheckoutData.h"
#include "content/productcomponents/SelfCheckoutManager.h"
#include "content/productcomponents/SelfCheckoutView.h"
#include "content/productcomponents/SyncedAccessoriesContentProvider.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/productcomponents/SyncedAccessoriesProviderView.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/ComplexViewCatalogue.h"
#include "content/providers/HeroProductRebinding.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

using NodePointer = std::shared_ptr<ui::ViewData>;
using ProviderPointer = std::shared_ptr<PackageContentProvider>;

platform::ui::View selfCheckoutView(const ProviderPointer& provider, const NodePointer& node)
{
    const auto settings = ui::decodedGeneralData<SelfCheckoutData>(*node);
    if (!settings)
        return provider->emptyView();
    // The view needs its available, unavailable and loading nodes; without all three it has
    // nothing it could show.
    const auto& children = node->views();
    if (children.size() < 3 || !children[0] || !children[1] || !children[2])
        return provider->emptyView();
    auto partNumbers = provider->selfCheckoutPartNumbers(settings->collectionEntryIdentifier);
    auto factory
        = [partNumbers = std::move(partNumbers), package = provider->package(), network = provider->network()] {
              return std::make_shared<SelfCheckoutManager>(partNumbers, package, network);
          };
    return platform::ui::makeView<SelfCheckoutView>(
        node, children[0], children[1], children[2], provider, std::move(factory));
}

platform::ui::View pluralView(const ProviderPointer& provider, const NodePointer& node)
{
    const auto settings = ui::decodedGeneralData<PluralViewData>(*node);
    if (!settings)
        return provider->emptyView();
    return platform::ui::makeView<PluralView>(node, provider, isPlural(*provider, *settings));
}

platform::ui::View personalizedCompareView(const ProviderPointer& provider, const NodePointer& node)
{
    const auto manager = PersonalizedCompareManager::shared(provider->network(), provider->package(), node);
    // Registered under the key of the manager's node; the children then consult it alone.
    if (registerComplexProvider(ComplexViewType::personalizedCompare, provider, node)) {
        const auto key = manager->viewData()->statePropertyKey();
        for (const auto& child : node->views()) {
            if (child)
                child->setCustomContentProviders({key});
        }
    }
    return PersonalizedCompareView::make(node, provider);
}

platform::ui::View currentProductProviderView(const ProviderPointer& provider, const NodePointer& node)
{
    auto manager = CurrentProductProviderManager::shared(provider, node);
    registerComplexProvider(ComplexViewType::currentProductProvider, provider, node);
    return platform::ui::makeView<CurrentProductProviderView>(std::move(manager), node, provider);
}

platform::ui::View syncedAccessoriesProviderView(const ProviderPointer& provider, const NodePointer& node)
{
    return SyncedAccessoriesProviderView::make(node, provider);
}

} // namespace

void registerProductComponentViews(ComplexViewCatalogue& catalogue)
{
    catalogue.add(ComplexViewType::selfCheckout, {.view = ComplexViewKind::of<&selfCheckoutView>()});
    catalogue.add(ComplexViewType::personalizedCompare,
        {.view = ComplexViewKind::of<&personalizedCompareView>(),
            .customProvider = &PersonalizedCompareContentProvider::provider});
    catalogue.add(ComplexViewType::pluralView, {.view = ComplexViewKind::of<&pluralView>()});
    catalogue.add(ComplexViewType::currentProductProvider,
        {.view = ComplexViewKind::of<&currentProductProviderView>(),
            .customProvider = &CurrentProductContentProvider::provider,
            .inventoried = true,
            .settingsBindings = &currentProductProviderIdentifiers});
    catalogue.add(ComplexViewType::syncedAccessoriesProvider,
        {.view = ComplexViewKind::of<&syncedAccessoriesProviderView>(),
            .customProvider = &SyncedAccessoriesContentProvider::provider,
            .inventoried = true});
}

void registerProductComponentCloseHooks(PackageCloseHooks& hooks)
{
    hooks.add(300, "personalised compares", &PersonalizedCompareManager::removeManagers);
    hooks.add(500, "current products", &CurrentProductProviderManager::removeManagers);
    hooks.add(600, "synced accessories", &SyncedAccessoriesProviderManager::removeManagers);
}

} // namespace vitrane::core
