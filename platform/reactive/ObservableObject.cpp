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
}

} // namespace platform
