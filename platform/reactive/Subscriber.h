#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/reactive/Cancellable.h"

namespace platform {

// The failure type of a stream that cannot fail: no value of it can be made.
struct Never {
    Never() = delete;
    bool operator==(const Never&) const = default;
};

// The value of a stream that only announces ("something happened").
struct Void {
    bool operator==(const Void&) const = default;
};

// How a stream ended: finished normally, or failed with an error.
template <typename Failure> class Completion {
public:
    static Completion finished() { return Completion(); }
    static Completion failure(Failure error) { return Completion(std::move(error)); }

    bool isFinished() const { return !error_.has_value(); }
    bool isFailure() const { return error_.has_value(); }
    // The error of a failure; null when finished.
    const Failure* error() const { return error_ ? &*error_ : nullptr; }

private:
    Completion() = default;
    explicit Completion(Failure error)
        : error_(std::move(error))
    {
    }
    std::optional<Failure> error_;
};

// The link a subscriber holds to its publisher; cancelling it ends the flow.
// There is no demand: a publisher sends every value as it comes.
class Subscription : public Cancellable { };

// Receives, in order: one subscription, any number of values, at most one
// completion. Values come on the thread that sends them unless an operator
// (receiveOn, debounce) moves them.
template <typename Input, typename Failure> class Subscriber {
public:
    virtual ~Subscriber() = default;
    virtual void receiveSubscription(std::shared_ptr<Subscription> subscription) = 0;
    virtual void receiveValue(const Input& value) = 0;
    virtual void receiveCompletion(const Completion<Failure>& completion) = 0;
};

template <typename Input, typename Failure> using AnySubscriber = std::shared_ptr<Subscriber<Input, Failure>>;

namespace detail {

// Handed out by publishers that have nothing to cancel (Just, Empty, Fail).
class EmptySubscription final : public Subscription {
public:
    void cancel() override { }
};

} // namespace detail
} // namespace platform
