#include "content/components/ComponentManager.h"

#include "content/components/Component.h"
#include "foundation/dispatch/Executor.h"

namespace vitrane::core {

using foundation::Future;

ComponentManager::ComponentManager(Private)
    : queue_(platform::DispatchQueue::serial("com.vastel.vitrane.component-manager"))
    , mockEmptyComponent_(Component::make(foundation::UUID::random()))
{
}

std::shared_ptr<ComponentManager> ComponentManager::make()
{
    return std::make_shared<ComponentManager>(Private{});
}

template <typename F> auto ComponentManager::enter(F work) const
{
    using R = std::invoke_result_t<F&>;
    auto self = shared_from_this();
    return Future<R>::run(
        foundation::asyncExecutor(queue_), [self, work = std::move(work)]() mutable { return work(); });
}

void ComponentManager::store(const std::shared_ptr<Component>& component)
{
    components_[component->identifier()] = component;
    if (components_.size() % 10 == 0)
        std::erase_if(components_, [](const auto& entry) { return entry.second.expired(); });
}

Future<std::shared_ptr<Component>> ComponentManager::cachedComponent(foundation::UUID identifier) const
{
    return enter([this, identifier]() -> std::shared_ptr<Component> {
        const auto found = components_.find(identifier);
        return found == components_.end() ? nullptr : found->second.lock();
    });
}

Future<ComponentManager::Loaded> ComponentManager::loadComponent(
    std::filesystem::path containerURL, std::filesystem::path componentURL, std::optional<foundation::UUID> identifier)
{
    return enter([this, containerURL = std::move(containerURL), componentURL = std::move(componentURL), identifier] {
        auto read = Component::read(containerURL, componentURL, identifier);
        if (read.isFailure())
            return read;
        const auto found = components_.find(read.value()->identifier());
        if (found != components_.end()) {
            if (auto live = found->second.lock())
                return Loaded::success(std::move(live));
        }
        store(read.value());
        return read;
    });
}

Future<ComponentManager::Loaded> ComponentManager::loadUncachedComponent(std::filesystem::path componentURL) const
{
    return enter([componentURL = std::move(componentURL)] {
        return Component::read(componentURL.parent_path(), componentURL, std::nullopt);
    });
}

Future<std::shared_ptr<Component>> ComponentManager::makeComponent(foundation::UUID identifier)
{
    return enter([this, identifier] {
        auto component = Component::make(identifier);
        store(component);
        return component;
    });
}

Future<ComponentManager::Done> ComponentManager::registerComponent(std::shared_ptr<Component> component)
{
    return enter([this, component = std::move(component)] {
        store(component);
        return Done{};
    });
}

Future<std::size_t> ComponentManager::entryCount() const
{
    return enter([this] { return components_.size(); });
}

} // namespace vitrane::core
