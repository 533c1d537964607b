#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "platform/reactive/ObjectWatch.h"
#include "platform/reactive/Subject.h"

namespace platform {

// An object whose published properties announce, through objectWillChange,
// that they are about to change. Observers (views, services) re-evaluate on
// the announcement and read the new values afterwards. The publisher is made
// the first time someone asks for it; until then an announcement costs one
// atomic load. Observable objects are shared and observed, never copied.
class ObservableObject {
public:
    using ObjectWillChangePublisher = PassthroughSubject<Void, Never>;

    ObservableObject() = default;
    virtual ~ObservableObject();
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;

    ObjectWillChangePublisher objectWillChange() const;

    // Announces a coming change (what a published property does before it
    // stores a value); also for changes of state that is not published.
    void sendObjectWillChange() const;

    // Whether anyone has asked for objectWillChange yet.
    bool hasObjectWillChangePublisher() const { return willChange_.load(std::memory_order_acquire) != nullptr; }

    // A light observer of the announcements, for observers by the thousand (views): while the
    // watch lives, each announcement calls `notify` with `target` on the announcing thread, as
    // long as `target` is alive. One entry in a list, where a subscription to objectWillChange
    // makes several objects.
    using WatchNotify = detail::WatchList::Notify;
    ObjectWatch watch(std::weak_ptr<void> target, WatchNotify notify) const;

private:
    mutable std::atomic<ObjectWillChangePublisher*> willChange_{nullptr};
    // Made on the first watch; owned here and by the watches.
    mutable std::atomic<detail::WatchList*> watchers_{nullptr};
    mutable std::shared_ptr<detail::WatchList> ownedWatchers_;
};

// A property of an observable object. A write announces objectWillChange once,
// then stores the value, then hands it to the property's own publisher. A read
// neither announces nor makes the publisher; the publisher is made on first
// request and lives as long as the property. Like the object that owns it, a
// property is written and read from one thread at a time (usually the main
// thread); once its publisher is made, any thread may subscribe to it while the
// writer writes: the value is stored under the publisher's lock, under which a
// new subscriber copies it, so a subscriber starts from the old value and hears
// the new one, or starts from the new one.
template <typename T> class Published {
public:
    class Publisher;

    explicit Published(const ObservableObject* owner, T initial = T{})
        : owner_(owner)
        , value_(std::move(initial))
    {
    }
    ~Published()
    {
        if (publisher_) {
            publisher_->withLock([this] { publisher_->cell = nullptr; });
        }
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    operator const T&() const { return value_; } // NOLINT: reads like the value it holds

    void set(T value)
    {
        announce();
        storeAndPublish([&] { value_ = std::move(value); });
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // Changes the value in place: one announcement and one delivery however
    // much the closure changes.
    template <typename Mutation> void modify(Mutation&& mutation)
    {
        announce();
        if (publisher_) {
            // A subscriber may be copying the value on another thread: change a copy, store it
            // under the lock. The closure runs unlocked, so it may use the publisher itself.
            T changed = value_;
            std::forward<Mutation>(mutation)(changed);
            storeAndPublish([&] { value_ = std::move(changed); });
        } else {
            storeAndPublish([&] { std::forward<Mutation>(mutation)(value_); });
        }
    }

    // The property's values: the current one first, then every new one.
    Publisher publisher() const;
    bool hasPublisher() const { return publisher_ != nullptr; }

    // A light observer of the property's changes (see ObservableObject::watch): `notify` is called
    // with `target` after each new value is stored.
    ObjectWatch watch(std::weak_ptr<void> target, detail::WatchList::Notify notify) const
    {
        if (!watchers_) {
            watchers_ = std::make_shared<detail::WatchList>();
        }
        const auto slot = watchers_->add(std::move(target), notify);
        return ObjectWatch(watchers_, slot);
    }

private:
    struct Core : detail::SubjectCore<T, Never> {
        const T* cell = nullptr; // cleared when the property goes
    };

    void announce() const
    {
        if (owner_) {
            owner_->sendObjectWillChange();
        }
    }
    // Stores the value under the publisher's lock, where a subscriber joining on another thread
    // copies it, and takes the subscribers to deliver to under the same lock: a joining subscriber
    // either starts from the old value and hears this one, or starts from this one. The delivery
    // reads the value unlocked, as only this writer changes it.
    template <typename Store> void storeAndPublish(Store&& write)
    {
        if (publisher_) {
            publisher_->send(value_, std::forward<Store>(write));
        } else {
            std::forward<Store>(write)();
        }
        if (watchers_) {
            watchers_->announce();
        }
    }

    const ObservableObject* owner_;
    T value_;
    mutable std::shared_ptr<Core> publisher_;
    mutable std::shared_ptr<detail::WatchList> watchers_;
};

template <typename T>
class Published<T>::Publisher : public PublisherOperators<typename Published<T>::Publisher, T, Never> {
public:
    void subscribe(const AnySubscriber<T, Never>& subscriber) const
    {
        core_->subscribe(
            subscriber, [this] { return core_->cell ? std::optional<T>(*core_->cell) : std::optional<T>(); });
    }

private:
    friend class Published<T>;
    explicit Publisher(std::shared_ptr<Core> core)
        : core_(std::move(core))
    {
    }
    std::shared_ptr<Core> core_;
};

template <typename T> typename Published<T>::Publisher Published<T>::publisher() const
{
    if (!publisher_) {
        publisher_ = std::make_shared<Core>();
        publisher_->cell = &value_;
    }
    return Publisher(publisher_);
}

} // namespace platform
