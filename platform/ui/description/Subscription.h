#pragma once

#include <any>
#include <functional>
#include <utility>

namespace platform::ui {

// Keeps something subscribed while it lives: destroying (or cancelling) it runs
// the cancel action once. Publishers, observable objects and other change
// sources hand one back when the runtime connects to them.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : cancel_(std::move(cancel))
    {
    }
    Subscription(Subscription&& other) noexcept
        : cancel_(std::exchange(other.cancel_, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto c = std::exchange(cancel_, nullptr)) {
            c();
        }
    }

private:
    std::function<void()> cancel_;
};

// Connects to a source of values: called with the sink that receives each value,
// returns the subscription that keeps the connection. The runtime delivers the
// values to the view's action on the main queue.
using ValueSink = std::function<void(const std::any& value)>;
using SubscriptionHook = std::function<Subscription(ValueSink sink)>;

// Connects to something a view's body read: called with the action that marks
// the view for re-evaluation, returns the subscription that keeps it connected.
using ChangeHook = std::function<Subscription(std::function<void()> invalidate)>;

} // namespace platform::ui
