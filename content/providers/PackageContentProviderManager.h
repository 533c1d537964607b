#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

class Package;
class PackageContentProvider;

// The one place that knows the providers made for each package, so that closing a package cuts
// them loose: each is pointed at one shared empty package and forgotten. Providers are held
// weakly (views make scoped providers on every evaluation; a package shown for days must not
// keep them all), and the expired ones of a package are dropped as its list grows: whenever it has
// doubled since they were last dropped, so that a page registering thousands costs each one the
// same, and the list holds at most twice its live providers (and a few).
//
// Its work runs on a serial queue of its own: registrations and clean-ups run one at a time, in
// the order they were asked for. A clean-up stores the empty package into the providers on the
// main queue, where views read them. Nothing waits for either; the queue is open to tests.
class PackageContentProviderManager {
public:
    // Made once, on first use (from any thread), never released.
    static PackageContentProviderManager& shared();

    // The empty package every provider that is cut loose is pointed at.
    const std::shared_ptr<Package>& cleanupPackage() const { return cleanupPackage_; }

    // Lists the provider under the package identifier (twice when registered twice), the expired
    // providers of that identifier dropped when the list has doubled. Registrations are taken in on the queue
    // in runs, in the order they were made: when a run's worth waits, or with the next cleanup. A
    // page makes hundreds of providers as it is built; a hand-over to the queue for each would wake
    // a thread for each.
    void registerProvider(const std::shared_ptr<PackageContentProvider>& provider, foundation::UUID packageIdentifier);
    // Forgets the identifier's providers and then points the live ones, in registration order, at
    // cleanupPackage() on the main queue. An identifier without an entry changes nothing; a later
    // registration starts a new entry. Given the package that closes, only the providers made for
    // that package object are cut loose: an update of a package keeps its identifier, and the
    // providers of the copy now shown must keep their package when the one before closes.
    void cleanup(foundation::UUID packageIdentifier, std::weak_ptr<const Package> closing = {});

    const platform::DispatchQueue& queue() const { return queue_; }

private:
    PackageContentProviderManager();

    // A registration, or a cleanup of the identifier.
    struct Pending {
        std::weak_ptr<PackageContentProvider> provider;
        foundation::UUID packageIdentifier;
        bool cleanup = false;
        // The provider's package at its registration; for a cleanup, the package that closes
        // (none: every provider of the identifier).
        std::weak_ptr<const Package> package{};
    };
    struct Listed {
        std::weak_ptr<PackageContentProvider> provider;
        std::weak_ptr<const Package> package;
    };
    // An identifier's providers, and the length at which its expired ones are next dropped.
    struct Providers {
        std::vector<Listed> listed;
        std::size_t sweepAt = 0;
    };
    static constexpr std::size_t fewestSwept = 16;
    static constexpr std::size_t registrationRun = 256;

    // Registrations and cleanups wait in the order they were asked for; the queue takes them in
    // at a cleanup, or once a run of registrations waits.
    void hand(Pending pending);
    // On queue_: carries out everything handed so far, in order.
    void takePending();
    // On queue_: forgets the identifier's providers (of `closing` alone, when given) and points the
    // live ones at cleanupPackage_.
    void cutLoose(const foundation::UUID& packageIdentifier, const std::weak_ptr<const Package>& closing);

    platform::DispatchQueue queue_;
    std::mutex pendingMutex_;
    // Under pendingMutex_: what was handed and not taken in yet, and whether a run is queued to take it.
    std::vector<Pending> pending_;
    bool takeQueued_ = false;
    const std::shared_ptr<Package> cleanupPackage_;
    // Touched on queue_ only.
    std::map<foundation::UUID, Providers> packageIdentifierToProviders_;
};

} // namespace vitrane::core
