#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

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

private:
    mutable std::atomic<ObjectWillChangePublisher*> willChange_{nullptr};
};

// A property of an observable object. A write announces objectWillChange once,
// then stores the value, then hands it to the property's own publisher. A read
// neither announces nor makes the publisher; the publisher is made on first
// request and lives as long as the property. Like the object that owns it, a
// property is used from one thread at a time (usually the main thread).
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
            publisher_->cell = nullptr;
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
        value_ = std::move(value);
        publish();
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
        std::forward<Mutation>(mutation)(value_);
        publish();
    }

    // The property's values: the current one first, then every new one.
    Publisher publisher() const;
    bool hasPublisher() const { return publisher_ != nullptr; }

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
    void publish() const
    {
        if (publisher_) {
            publisher_->send(value_);
        }
    }

    const ObservableObject* owner_;
    T value_;
    mutable std::shared_ptr<Core> publisher_;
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
