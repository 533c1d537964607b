#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProviderRegistration.h"

namespace vitrane::ui {
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class CustomContentProvider;
class NetworkRequestManager;
class Package;
class PackageContentProvider;

// The process-wide table of one type of per-node manager, keyed by the node's state-property key
// (or, for managers of a whole package, by the package's identifier). A view built again for the
// same key finds the same manager; what it hands the manager (a newer provider) is the builder's
// business. Managers live as long as the process unless removed. Main thread only.
template <typename Manager> class ManagerTable {
public:
    static ManagerTable& shared()
    {
        static ManagerTable table;
        return table;
    }

    std::shared_ptr<Manager> find(std::string_view key) const
    {
        const auto found = managers_.find(key);
        return found == managers_.end() ? nullptr : found->second;
    }
    // The manager under the key; `make` makes and stores it when there is none.
    template <typename Make> std::shared_ptr<Manager> manager(const std::string& key, Make&& make)
    {
        if (auto existing = find(key))
            return existing;
        std::shared_ptr<Manager> made = std::forward<Make>(make)();
        managers_[key] = made;
        return made;
    }
    void remove(std::string_view key)
    {
        if (const auto found = managers_.find(key); found != managers_.end())
            managers_.erase(found);
    }
    void removeAll() { managers_.clear(); }
    // Drops every manager the predicate picks (given the key and the manager).
    template <typename Predicate> void removeIf(Predicate&& picks)
    {
        std::erase_if(managers_, [&](const auto& entry) { return picks(entry.first, *entry.second); });
    }
    std::size_t size() const { return managers_.size(); }

private:
    ManagerTable() = default;
    std::map<std::string, std::shared_ptr<Manager>, std::less<>> managers_;
};

// The manager of a complex kind whose own manager type is not built yet: what it was made from,
// and the provider it currently serves. One type per kind, so each kind has a table of its own.
template <ComplexViewType Kind> class ComplexManagerStandIn {
public:
    ComplexManagerStandIn(std::shared_ptr<PackageContentProvider> contentProvider,
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<Package> package,
        std::shared_ptr<NetworkRequestManager> network)
        : contentProvider_(std::move(contentProvider))
        , viewData_(std::move(viewData))
        , package_(std::move(package))
        , network_(std::move(network))
    {
    }

    static constexpr ComplexViewType kind = Kind;
    const std::shared_ptr<PackageContentProvider>& contentProvider() const { return contentProvider_; }
    void setContentProvider(std::shared_ptr<PackageContentProvider> provider)
    {
        contentProvider_ = std::move(provider);
    }
    const std::shared_ptr<ui::ViewData>& viewData() const { return viewData_; }
    const std::shared_ptr<Package>& package() const { return package_; }
    const std::shared_ptr<NetworkRequestManager>& network() const { return network_; }

private:
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<Package> package_;
    std::shared_ptr<NetworkRequestManager> network_;
};

using CurrentProductProviderManagerStandIn = ComplexManagerStandIn<ComplexViewType::currentProductProvider>;
using SyncedAccessoriesProviderManagerStandIn = ComplexManagerStandIn<ComplexViewType::syncedAccessoriesProvider>;
using RuntimeURLGeneratorManagerStandIn = ComplexManagerStandIn<ComplexViewType::runtimeURLGenerator>;

// The makers of the custom content providers that complex kinds register for their nodes
// (offersProvider, currentProductProvider, syncedAccessoriesProvider, personalizedCompare): one
// installed here wins; otherwise the offers and current-product kinds make their own providers,
// and any other kind registers nothing. Main thread only.
void setComplexCustomProviderFactory(ComplexViewType kind, CustomContentProviderFactory factory);
CustomContentProviderFactory complexCustomProviderFactory(ComplexViewType kind);

// The custom provider that serves a node, made with the help of the given provider: for a custom
// node of the personalised-compare, offers-provider, current-product or synced-accessories kind,
// a new provider of its kind over the node's (shared) manager, which is pointed at the given
// provider where the kind does that; none for any other node.
std::shared_ptr<CustomContentProvider> customContentProvider(
    const std::shared_ptr<ui::ViewData>& viewData, const std::shared_ptr<PackageContentProvider>& contentProvider);

} // namespace vitrane::core
