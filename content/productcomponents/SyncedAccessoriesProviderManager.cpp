#include "content/productcomponents/SyncedAccessoriesProviderManager.h"

#include <utility>

#include "content/model/Product.h"
#include "content/package/Package.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

std::shared_ptr<SyncedAccessoriesProviderManager> SyncedAccessoriesProviderManager::shared(
    std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData)
{
    if (!viewData)
        viewData = std::make_shared<ui::ViewData>();
    if (!contentProvider)
        contentProvider = PackageContentProvider::make(nullptr);
    auto key = viewData->statePropertyKey();
    auto& table = PackageViewManagers::table();
    if (auto existing = table.find(key)) {
        existing->contentProvider_ = std::move(contentProvider);
        existing->observeAccessories();
        return existing;
    }
    auto made
        = std::make_shared<SyncedAccessoriesProviderManager>(Key(), std::move(contentProvider), std::move(viewData));
    made->updateAccessoryPartNumbers();
    made->observeAccessories();
    return table.manager(key, [&] { return made; });
}

bool SyncedAccessoriesProviderManager::belongsTo(const Package& package) const
{
    const auto& provider = contentProvider_;
    return provider && provider->package() && provider->package()->identifier() == package.identifier();
}

SyncedAccessoriesProviderManager::SyncedAccessoriesProviderManager(
    Key, std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData)
    : contentProvider_(std::move(contentProvider))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
{
}

SyncedAccessoriesProviderData SyncedAccessoriesProviderManager::customData() const
{
    auto decoded = ui::decodedGeneralData<SyncedAccessoriesProviderData>(*viewData_);
    return decoded ? std::move(*decoded) : SyncedAccessoriesProviderData::defaultValue();
}

const ui::ContentProvider& SyncedAccessoriesProviderManager::contentProvider() const
{
    return *std::const_pointer_cast<const PackageContentProvider>(contentProvider_)->contentProvider();
}

void SyncedAccessoriesProviderManager::observeAccessories()
{
    const auto& package = contentProvider_->package();
    if (!package) {
        accessoriesListener_ = platform::AnyCancellable();
        return;
    }
    // The delivered list is not used: the package is read again when it arrives.
    accessoriesListener_ = package->accessoriesPublisher()
                               .receiveOn(platform::DispatchQueue::main())
                               .sink([weak = weak_from_this()](const std::vector<Product>&) {
                                   if (const auto manager = weak.lock())
                                       manager->updateAccessoryPartNumbers();
                               });
}

void SyncedAccessoriesProviderManager::updateAccessoryPartNumbers()
{
    std::vector<std::string> partNumbers;
    if (const auto& package = contentProvider_->package()) {
        for (const auto& product : package->accessories())
            partNumbers.push_back(product.manufacturerPartNumber);
    }
    syncedAccessoriesMPNs = std::move(partNumbers);
}

} // namespace vitrane::core
