#include "content/package/PackageCloseHooks.h"

#include <algorithm>

namespace vitrane::core {

void PackageCloseHooks::add(int rank, std::string name, Hook hook)
{
    // Kept sorted: after every hook of a lower or equal rank.
    const auto position = std::upper_bound(
        hooks_.begin(), hooks_.end(), rank, [](int wanted, const Entry& entry) { return wanted < entry.rank; });
    hooks_.insert(position, Entry{rank, std::move(name), std::move(hook)});
}

void PackageCloseHooks::run(const Package& package) const
{
    for (const auto& entry : hooks_) {
        if (entry.hook)
            entry.hook(package);
    }
}

std::vector<std::string> PackageCloseHooks::names() const
{
    std::vector<std::string> names;
    names.reserve(hooks_.size());
    for (const auto& entry : hooks_)
        names.push_back(entry.name);
    return names;
}

const PackageCloseHooks& PackageCloseHooks::standard()
{
    static const PackageCloseHooks hooks = [] {
        PackageCloseHooks made;
        registerProviderCloseHooks(made);
        registerComplexCloseHooks(made);
        registerProductComponentCloseHooks(made);
        registerOfferCloseHooks(made);
        return made;
    }();
    return hooks;
}

} // namespace vitrane::core
