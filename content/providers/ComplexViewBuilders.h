#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "platform/ui/description/Component.h"

namespace platform::ui {
class View;
}
namespace vitrane::ui {
class CompositeSettings;
class ViewContextAdapter;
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

// An item view of a complex view: the view of one item node for an item identifier, or none.
using ComplexItemViewBuilder = std::function<std::optional<platform::ui::View>(
    const std::shared_ptr<ui::ViewData>& viewData, const std::string& identifier)>;

// What a builder decided for a kind whose view is not built yet: the kind, the node, the child
// nodes by role, the provider, the manager, the custom provider it registered and what it hands
// over for items. It shows nothing; tests and the views that replace it read it.
class ComplexViewStandIn final : public platform::ui::Component {
public:
    struct Decision {
        ComplexViewType kind = ComplexViewType::carousel;
        std::shared_ptr<ui::ViewData> viewData;
        // Role ("content", "titleBar", "ready", ...) and node, in the builder's order.
        std::vector<std::pair<std::string, std::shared_ptr<ui::ViewData>>> nodes;
        std::shared_ptr<PackageContentProvider> contentProvider;
        // A shared_ptr to the kind's manager type, or empty.
        std::any manager;
        std::shared_ptr<CustomContentProvider> customProvider;
        // Handed in by the caller (only for the kinds that take them from there).
        std::shared_ptr<ui::CompositeSettings> settings;
        std::shared_ptr<ui::ViewContextAdapter> viewContext;
        ComplexItemViewBuilder itemView;
    };

    explicit ComplexViewStandIn(Decision decision);

    const Decision& decision() const { return decision_; }
    // The node of a role; null when the builder chose none.
    std::shared_ptr<ui::ViewData> node(std::string_view role) const;
    template <typename Manager> std::shared_ptr<Manager> manager() const
    {
        const auto* held = std::any_cast<std::shared_ptr<Manager>>(&decision_.manager);
        return held ? *held : nullptr;
    }
    // The stand-in a view is, or null.
    static const ComplexViewStandIn* from(const platform::ui::View& view);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "ComplexViewStandIn"; }
    std::string arguments() const override;

private:
    Decision decision_;
};

} // namespace vitrane::core
