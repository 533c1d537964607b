#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

class Component;

// Keeps one live Component per identifier while anybody else holds it, so a component used in
// several places is read into one object. Entries are weak; dead ones are dropped in bulk when a
// registration leaves a multiple of 10 entries. Operations, folder reads included, run one at a
// time on the manager's serial queue and answer through futures.
class ComponentManager : public std::enable_shared_from_this<ComponentManager> {
public:
    using Done = std::monostate;
    using Loaded = foundation::Result<std::shared_ptr<Component>, foundation::AnyError>;

    static std::shared_ptr<ComponentManager> make();

    // The live component registered under the identifier; null when there is none.
    foundation::Future<std::shared_ptr<Component>> cachedComponent(foundation::UUID identifier) const;
    // Reads the folder, then answers the live component of the read identifier (the one just read
    // is dropped) or registers the new one. A failed read leaves the cache as it was.
    foundation::Future<Loaded> loadComponent(std::filesystem::path containerURL, std::filesystem::path componentURL,
        std::optional<foundation::UUID> identifier = std::nullopt);
    // Reads the folder without the cache.
    foundation::Future<Loaded> loadUncachedComponent(std::filesystem::path componentURL) const;
    // A new empty component, registered.
    foundation::Future<std::shared_ptr<Component>> makeComponent(foundation::UUID identifier);
    foundation::Future<Done> registerComponent(std::shared_ptr<Component> component);
    // The entries, dead ones included.
    foundation::Future<std::size_t> entryCount() const;

private:
    struct Private { };

public:
    explicit ComponentManager(Private);

private:
    template <typename F> auto enter(F work) const;
    void store(const std::shared_ptr<Component>& component);

    const platform::DispatchQueue queue_;
    std::map<foundation::UUID, std::weak_ptr<Component>> components_;
    // Made with the manager and never handed out.
    const std::shared_ptr<Component> mockEmptyComponent_;
};

} // namespace vitrane::core
