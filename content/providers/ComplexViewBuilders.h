#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProviderRegistration.h"

namespace vitrane::core {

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

// The maker of the custom content provider that a complex kind registers for its nodes: the
// offers, current-product, synced-accessories and personalised-compare kinds make their own
// providers; any other kind registers nothing (an empty maker).
CustomContentProviderFactory complexCustomProviderFactory(ComplexViewType kind);

} // namespace vitrane::core
