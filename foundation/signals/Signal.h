#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace foundation {

// One observer's interest in a signal. It holds its observer weakly: once the
// observer is gone (or the subscription is cancelled, or a once-subscription
// has delivered), the subscription is dead and the signal drops it.
template <typename Value> class Subscription : public std::enable_shared_from_this<Subscription<Value>> {
public:
    using Callback = std::function<void(const Value&)>;
    using Filter = std::function<bool(const Value&)>;

    Subscription(std::weak_ptr<const void> observer, Callback callback)
        : observer_(std::move(observer))
        , callback_(std::move(callback))
    {
    }

    // Delivers only the values the filter accepts. Returns this subscription
    // for chaining.
    std::shared_ptr<Subscription> filter(Filter filter)
    {
        filter_ = std::move(filter);
        return this->shared_from_this();
    }
    // Delivers asynchronously on the queue instead of inside fire().
    std::shared_ptr<Subscription> deliverOn(platform::DispatchQueue queue)
    {
        queue_ = std::move(queue);
        return this->shared_from_this();
    }
    void cancel() { observer_.reset(); }

    bool isLive() const { return !observer_.expired(); }
    std::shared_ptr<const void> observer() const { return observer_.lock(); }

private:
    template <typename> friend class Signal;

    void deliver(const Value& value)
    {
        if (filter_ && !filter_(value)) {
            return;
        }
        if (!observer_.lock()) {
            return;
        }
        if (once_) {
            observer_.reset(); // dead from here on, removed at the next clean-up
        }
        if (queue_) {
            queue_->async([self = this->shared_from_this(), value] { self->callback_(value); });
        } else {
            callback_(value);
        }
    }

    std::weak_ptr<const void> observer_;
    Filter filter_;
    Callback callback_;
    std::optional<platform::DispatchQueue> queue_;
    bool once_ = false;
};

// A list of subscriptions that fire() hands each value to, in the order they
// subscribed. Not locked: subscribe, fire and cancel on one thread (or
// serialised by the owner); only callbacks with a queue run elsewhere.
template <typename Value> class Signal {
public:
    using Callback = typename Subscription<Value>::Callback;

    template <typename Observer>
    std::shared_ptr<Subscription<Value>> subscribe(const std::shared_ptr<Observer>& observer, Callback callback)
    {
        removeDead();
        auto subscription = std::make_shared<Subscription<Value>>(
            std::weak_ptr<const void>(std::shared_ptr<const void>(observer)), std::move(callback));
        subscribers_.push_back(subscription);
        return subscription;
    }

    template <typename Observer>
    std::shared_ptr<Subscription<Value>> subscribeOnce(const std::shared_ptr<Observer>& observer, Callback callback)
    {
        auto subscription = subscribe(observer, std::move(callback));
        subscription->once_ = true;
        return subscription;
    }

    void fire(const Value& value)
    {
        removeDead();
        // A callback may subscribe or cancel: deliver to the list as it was.
        auto current = subscribers_;
        for (const auto& subscription : current) {
            subscription->deliver(value);
        }
    }

    // Drops every subscription of the observer, and the dead ones.
    template <typename Observer> void cancelSubscription(const std::shared_ptr<Observer>& observer)
    {
        const void* target = std::shared_ptr<const void>(observer).get();
        std::erase_if(subscribers_, [target](const auto& subscription) {
            auto current = subscription->observer();
            return !current || current.get() == target;
        });
    }

    void cancelAllSubscriptions() { subscribers_.clear(); }

    std::vector<std::shared_ptr<const void>> observers() const
    {
        std::vector<std::shared_ptr<const void>> result;
        for (const auto& subscription : subscribers_) {
            if (auto observer = subscription->observer()) {
                result.push_back(std::move(observer));
            }
        }
        return result;
    }
    bool hasObservers() const
    {
        return std::any_of(
            subscribers_.begin(), subscribers_.end(), [](const auto& subscription) { return subscription->isLive(); });
    }

    const std::vector<std::shared_ptr<Subscription<Value>>>& subscribers() const { return subscribers_; }

private:
    void removeDead()
    {
        std::erase_if(subscribers_, [](const auto& subscription) { return !subscription->isLive(); });
    }

    std::vector<std::shared_ptr<Subscription<Value>>> subscribers_;
};

} // namespace foundation
