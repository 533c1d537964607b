#include "content/providers/PackageContentProviderManager.h"

#include <algorithm>

#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"

namespace vitrane::core {

PackageContentProviderManager& PackageContentProviderManager::shared()
{
    static auto* manager = new PackageContentProviderManager();
    return *manager;
}

PackageContentProviderManager::PackageContentProviderManager()
    : queue_(platform::DispatchQueue::serial("com.vastel.vitrane.PackageContentProviderManager"))
    , cleanupPackage_(Package::make())
{
}

void PackageContentProviderManager::registerProvider(
    const std::shared_ptr<PackageContentProvider>& provider, foundation::UUID packageIdentifier)
{
    if (!provider)
        return;
    std::weak_ptr<PackageContentProvider> weak = provider;
    queue_.async([this, weak = std::move(weak), packageIdentifier] {
        auto& providers = packageIdentifierToProviders_[packageIdentifier];
        std::erase_if(providers, [](const auto& listed) { return listed.expired(); });
        providers.push_back(weak);
    });
}

void PackageContentProviderManager::cleanup(foundation::UUID packageIdentifier)
{
    queue_.async([this, packageIdentifier] {
        const auto found = packageIdentifierToProviders_.find(packageIdentifier);
        if (found == packageIdentifierToProviders_.end())
            return;
        std::vector<std::shared_ptr<PackageContentProvider>> live;
        for (const auto& listed : found->second) {
            if (auto provider = listed.lock())
                live.push_back(std::move(provider));
        }
        packageIdentifierToProviders_.erase(found);
        if (live.empty())
            return;
        platform::DispatchQueue::main().async([live = std::move(live), empty = cleanupPackage_] {
            for (const auto& provider : live)
                provider->setPackage(empty);
        });
    });
}

} // namespace vitrane::core
