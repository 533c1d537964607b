#include "content/archive/PackageManager.h"

#include "content/package/Package.h"
#include "foundation/dispatch/Executor.h"

namespace vitrane::core {

PackageManager::PackageManager(Private)
    : queue_(platform::DispatchQueue::serial("com.vastel.vitrane.package-manager"))
    , mockEmptyPackage_(Package::make())
{
}

PackageManager::~PackageManager() = default;

std::shared_ptr<PackageManager> PackageManager::make()
{
    return std::make_shared<PackageManager>(Private{});
}

template <typename F> auto PackageManager::enter(F work) const
{
    using R = std::invoke_result_t<F&>;
    auto self = shared_from_this();
    return foundation::Future<R>::run(
        foundation::asyncExecutor(queue_), [self, work = std::move(work)]() mutable { return work(); });
}

void PackageManager::store(const std::shared_ptr<Package>& package)
{
    packages_[package->identifier()] = package;
    if (packages_.size() % 10 == 0)
        std::erase_if(packages_, [](const auto& entry) { return entry.second.expired(); });
}

foundation::Future<std::shared_ptr<Package>> PackageManager::cachedPackage(foundation::UUID identifier) const
{
    return enter([this, identifier]() -> std::shared_ptr<Package> {
        const auto found = packages_.find(identifier);
        return found == packages_.end() ? nullptr : found->second.lock();
    });
}

foundation::Future<PackageManager::Loaded> PackageManager::loadPackage(std::filesystem::path url)
{
    auto self = shared_from_this();
    return Package::load(std::move(url)).flatMap([self](const Loaded& read) {
        return self->enter([self, read]() -> Loaded {
            if (read.isFailure())
                return read;
            const auto found = self->packages_.find(read.value()->identifier());
            if (found != self->packages_.end()) {
                if (auto live = found->second.lock())
                    return Loaded::success(std::move(live));
            }
            self->store(read.value());
            return read;
        });
    });
}

foundation::Future<PackageManager::Loaded> PackageManager::loadUncachedPackage(std::filesystem::path url) const
{
    return Package::load(std::move(url));
}

std::shared_ptr<Package> PackageManager::makeUnregisteredPackage(foundation::UUID identifier)
{
    auto package = Package::make();
    package->manifest.identifier = identifier;
    return package;
}

foundation::Future<std::shared_ptr<Package>> PackageManager::makePackage(foundation::UUID identifier)
{
    return enter([this, identifier] {
        auto package = makeUnregisteredPackage(identifier);
        store(package);
        return package;
    });
}

foundation::Future<PackageManager::Done> PackageManager::registerPackage(std::shared_ptr<Package> package)
{
    return enter([this, package = std::move(package)] {
        store(package);
        return Done{};
    });
}

foundation::Future<std::size_t> PackageManager::entryCount() const
{
    return enter([this] { return packages_.size(); });
}

foundation::Future<boost::json::object> PackageManager::collectDiagnosticDescription() const
{
    return enter([this] {
        boost::json::object description;
        for (const auto& [identifier, entry] : packages_) {
            if (auto package = entry.lock())
                description[identifier.uuidString()] = package->summary();
        }
        return description;
    });
}

} // namespace vitrane::core
