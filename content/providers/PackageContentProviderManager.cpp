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
    hand(Pending{provider, packageIdentifier, false, provider->package()});
}

void PackageContentProviderManager::cleanup(foundation::UUID packageIdentifier, std::weak_ptr<const Package> closing)
{
    hand(Pending{{}, packageIdentifier, true, std::move(closing)});
}

void PackageContentProviderManager::hand(Pending pending)
{
    bool take = false;
    {
        std::lock_guard lock(pendingMutex_);
        const bool cleanup = pending.cleanup;
        pending_.push_back(std::move(pending));
        // A cleanup is taken in at once; registrations wait for a run's worth or a cleanup.
        take = !takeQueued_ && (cleanup || pending_.size() >= registrationRun);
        takeQueued_ = takeQueued_ || take;
    }
    if (take)
        queue_.async([this] { takePending(); });
}

void PackageContentProviderManager::takePending()
{
    std::vector<Pending> taken;
    {
        std::lock_guard lock(pendingMutex_);
        taken.swap(pending_);
        takeQueued_ = false;
    }
    for (auto& pending : taken) {
        if (pending.cleanup) {
            cutLoose(pending.packageIdentifier, pending.package);
            continue;
        }
        auto& providers = packageIdentifierToProviders_[pending.packageIdentifier];
        if (providers.listed.size() >= providers.sweepAt) {
            std::erase_if(providers.listed, [](const Listed& listed) { return listed.provider.expired(); });
            providers.sweepAt = std::max(fewestSwept, 2 * providers.listed.size());
        }
        providers.listed.push_back(Listed{std::move(pending.provider), std::move(pending.package)});
    }
}

void PackageContentProviderManager::cutLoose(
    const foundation::UUID& packageIdentifier, const std::weak_ptr<const Package>& closing)
{
    const auto found = packageIdentifierToProviders_.find(packageIdentifier);
    if (found == packageIdentifierToProviders_.end())
        return;
    // Compared by owner: the package may be gone by now, its identity is not.
    const bool anyPackage = !closing.owner_before(std::weak_ptr<const Package>{})
        && !std::weak_ptr<const Package>{}.owner_before(closing);
    const auto ofClosing = [&](const Listed& listed) {
        return anyPackage || (!listed.package.owner_before(closing) && !closing.owner_before(listed.package));
    };
    std::vector<std::shared_ptr<PackageContentProvider>> live;
    auto& listed = found->second.listed;
    for (const auto& entry : listed) {
        if (!ofClosing(entry))
            continue;
        if (auto provider = entry.provider.lock())
            live.push_back(std::move(provider));
    }
    std::erase_if(listed, ofClosing);
    if (listed.empty())
        packageIdentifierToProviders_.erase(found);
    if (live.empty())
        return;
    platform::DispatchQueue::main().async([live = std::move(live), empty = cleanupPackage_] {
        for (const auto& provider : live)
            provider->setPackage(empty);
    });
}

} // namespace vitrane::core
