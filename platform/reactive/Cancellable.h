#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Something that can be stopped: a subscription, a timer, a request.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    // Idempotent; may be called from any thread.
    virtual void cancel() = 0;
};

// Owns a cancellable and cancels it when destroyed, so a subscription lives
// exactly as long as the token that holds it.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::shared_ptr<Cancellable> cancellable);
    explicit AnyCancellable(std::function<void()> cancel);
    ~AnyCancellable();

    AnyCancellable(AnyCancellable&& other) noexcept;
    AnyCancellable& operator=(AnyCancellable&& other) noexcept;
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;

    void cancel();
    // True while it still holds something to cancel.
    explicit operator bool() const { return cancellable_ != nullptr; }

    // Moves the token into a collection that owns it.
    void store(std::vector<AnyCancellable>& collection) &&;

private:
    std::shared_ptr<Cancellable> cancellable_;
};

// A set of subscriptions owned by one object; dropping it ends them all.
using Cancellables = std::vector<AnyCancellable>;

} // namespace platform
