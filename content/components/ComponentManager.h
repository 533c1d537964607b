#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "content/records/RecordCache.h"

namespace vitrane::core {

class Component;

// Keeps one live Component per identifier while anybody else holds it, so a component used in
// several places is read into one object (see RecordCache: weak entries, pruned in bulk; one
// operation at a time on the manager's serial queue, answered through futures).
class ComponentManager : public RecordCache<Component> {
public:
    static std::shared_ptr<ComponentManager> make();

    // The live component registered under the identifier; null when there is none.
    foundation::Future<std::shared_ptr<Component>> cachedComponent(foundation::UUID identifier) const
    {
        return cached(identifier);
    }
    // Reads the folder, then answers the live component of the read identifier (the one just read
    // is dropped) or registers the new one. A failed read leaves the cache as it was.
    foundation::Future<Loaded> loadComponent(std::filesystem::path containerURL, std::filesystem::path componentURL,
        std::optional<foundation::UUID> identifier = std::nullopt)
    {
        return load(std::move(containerURL), std::move(componentURL), identifier);
    }
    // Reads the folder without the cache.
    foundation::Future<Loaded> loadUncachedComponent(std::filesystem::path componentURL) const
    {
        return loadUncached(std::move(componentURL));
    }
    // A new empty component, registered.
    foundation::Future<std::shared_ptr<Component>> makeComponent(foundation::UUID identifier)
    {
        return makeRecord(identifier);
    }
    foundation::Future<Done> registerComponent(std::shared_ptr<Component> component)
    {
        return registerRecord(std::move(component));
    }

private:
    struct Private { };

public:
    explicit ComponentManager(Private);
};

// Instantiated once, by ComponentManager.cpp.
extern template class RecordCache<Component>;

} // namespace vitrane::core
