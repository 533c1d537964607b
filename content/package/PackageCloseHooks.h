#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vitrane::core {

class Package;

// What closing a package releases beyond its own state: the per-package view managers the topic
// folders keep in process-wide registries, and the package's content providers. Package::close()
// runs the hooks after its pages are closed. Each topic registers its own hooks (below) with the
// rank it runs at; the ranks keep the order closing has always had:
//   100 collection pickers, 200 the offer provider, 300 personalised compares, 400 trade-in
//   pickers, 500 current products, 600 synced accessories, 700 runtime-URL generators,
//   1000 the package's content providers.
// (The compare managers clear the selected device as theirs go, while the later registries still
// hold theirs.)
class PackageCloseHooks {
public:
    using Hook = std::function<void(const Package&)>;

    // Adds a hook run at `rank`; hooks of one rank run in the order they were added.
    void add(int rank, std::string name, Hook hook);
    // Every hook, by rank.
    void run(const Package& package) const;
    // The names of the hooks in the order they run.
    std::vector<std::string> names() const;

    // Every topic's hooks, registered when first asked for (safe from any thread; read-only after).
    static const PackageCloseHooks& standard();

private:
    struct Entry {
        int rank;
        std::string name;
        Hook hook;
    };
    std::vector<Entry> hooks_;
};

// The topics' hooks, installed into the standard list: each topic adds those of its managers.
void registerProviderCloseHooks(PackageCloseHooks& hooks); // providers/
void registerComplexCloseHooks(PackageCloseHooks& hooks); // complex/
void registerProductComponentCloseHooks(PackageCloseHooks& hooks); // productcomponents/
void registerOfferCloseHooks(PackageCloseHooks& hooks); // offers/

} // namespace vitrane::core
