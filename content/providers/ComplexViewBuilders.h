#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProviderRegistration.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class CustomContentProvider;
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

// The registry of one kind of view manager that serves a package: a base its managers derive
// from, each stored in ManagerTable<Manager> by its own shared() (under its node's state-property
// key, or its package's identifier). Manager answers `bool belongsTo(const Package&) const`.
template <typename Manager> class PackageViewManagers {
public:
    // The manager registered under the key; none when there is none.
    static std::shared_ptr<Manager> registered(std::string_view key) { return table().find(key); }
    // Drops every manager that serves the package, by the key it was stored under (a node renamed
    // since still leaves the table).
    static void removeManagers(const Package& package)
    {
        table().removeIf([&](const std::string&, const Manager& manager) { return manager.belongsTo(package); });
    }

protected:
    static ManagerTable<Manager>& table() { return ManagerTable<Manager>::shared(); }
};

// The maker of the custom content provider that a complex kind registers for its nodes, as its
// topic registered it (ComplexViewCatalogue.h); an empty maker for a kind that registers none.
CustomContentProviderFactory complexCustomProviderFactory(ComplexViewType kind);
// Makes and registers a fresh provider of the kind for the node (registerCustomContentProvider);
// none when the kind registers no provider. Each evaluation of such a node registers a new one
// under the same key; the package then hands the key to the node's descendants.
std::shared_ptr<CustomContentProvider> registerComplexProvider(ComplexViewType kind,
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& node);
// The first node of a list, else a new blank node: the template a complex view falls back to.
std::shared_ptr<ui::ViewData> firstOrBlank(const std::vector<std::shared_ptr<ui::ViewData>>& nodes);

} // namespace vitrane::core
