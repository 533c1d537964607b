#include "content/providers/CustomContentProviderRegistration.h"

#include "content/model/CustomContentProvider.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

std::shared_ptr<CustomContentProvider> registerCustomContentProvider(const CustomContentProviderFactory& factory,
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    if (!factory || !contentProvider || !viewData)
        return nullptr;
    auto provider = factory(contentProvider, viewData);
    const auto& package = contentProvider->package();
    if (!provider || !package)
        return nullptr;
    if (provider->hasEntryDescriptors()) {
        for (const auto& child : viewData->views()) {
            if (child)
                child->setCustomContentProviders({provider->identifier()});
        }
    }
    package->addCustomContentProvider(provider, viewData);
    return provider;
}

} // namespace vitrane::core
