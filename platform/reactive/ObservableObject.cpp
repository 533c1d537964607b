#include "platform/reactive/ObservableObject.h"

namespace platform {

ObservableObject::~ObservableObject()
{
    // Owned here; copies handed out keep the subject itself alive.
    std::unique_ptr<ObjectWillChangePublisher> owned(willChange_.load(std::memory_order_acquire));
}

ObservableObject::ObjectWillChangePublisher ObservableObject::objectWillChange() const
{
    if (auto* existing = willChange_.load(std::memory_order_acquire)) {
        return *existing;
    }
    auto made = std::make_unique<ObjectWillChangePublisher>();
    ObjectWillChangePublisher* expected = nullptr;
    if (willChange_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
        return *made.release();
    }
    return *expected; // another thread made it first
}

void ObservableObject::sendObjectWillChange() const
{
    if (auto* publisher = willChange_.load(std::memory_order_acquire)) {
        publisher->send();
    }
    if (auto* watchers = watchers_.load(std::memory_order_acquire)) {
        watchers->announce();
    }
}

ObjectWatch ObservableObject::watch(std::weak_ptr<void> target, WatchNotify notify) const
{
    std::shared_ptr<detail::WatchList> shared;
    if (auto* list = watchers_.load(std::memory_order_acquire)) {
        shared = list->shared_from_this();
    } else {
        auto made = std::make_shared<detail::WatchList>();
        detail::WatchList* expected = nullptr;
        if (watchers_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
            ownedWatchers_ = made;
            shared = std::move(made);
        } else {
            // Another thread made it first; its maker holds it until the object does.
            shared = expected->shared_from_this();
        }
    }
    const auto slot = shared->add(std::move(target), notify);
    return ObjectWatch(std::move(shared), slot);
}

} // namespace platform
