#pragma once

#include <memory>

#include "platform/reactive/Publisher.h"
#include "platform/reactive/detail/SubjectCore.h"

namespace platform {

// Sends what it is given to the subscribers present at that moment. A handle:
// copies refer to the same subject. Safe to use from several threads; values
// are delivered on the sending thread.
template <typename OutputType, typename FailureType = Never>
class PassthroughSubject
    : public PublisherOperators<PassthroughSubject<OutputType, FailureType>, OutputType, FailureType> {
public:
    PassthroughSubject()
        : core_(std::make_shared<Core>())
    {
    }

    void send(const OutputType& value) const { core_->send(value); }
    void send() const requires std::same_as<OutputType, Void> { core_->send(Void{}); }
    // Ends the stream; later subscribers get the completion at once.
    void sendCompletion(const Completion<FailureType>& completion) const { core_->complete(completion); }

    void subscribe(const AnySubscriber<OutputType, FailureType>& subscriber) const { core_->subscribe(subscriber); }

    std::size_t subscriberCount() const { return core_->subscriberCount(); }
    bool operator==(const PassthroughSubject& other) const { return core_ == other.core_; }

private:
    using Core = detail::SubjectCore<OutputType, FailureType>;
    std::shared_ptr<Core> core_;
};

// Holds a value; a new subscriber receives it first, then every later value.
template <typename OutputType, typename FailureType = Never>
class CurrentValueSubject
    : public PublisherOperators<CurrentValueSubject<OutputType, FailureType>, OutputType, FailureType> {
public:
    explicit CurrentValueSubject(OutputType initial)
        : state_(std::make_shared<State>(std::move(initial)))
    {
    }

    OutputType value() const
    {
        return state_->core->withLock([&] { return state_->value; });
    }
    void send(const OutputType& value) const
    {
        state_->core->send(value, [&] { state_->value = value; });
    }
    void setValue(const OutputType& value) const { send(value); }
    void sendCompletion(const Completion<FailureType>& completion) const { state_->core->complete(completion); }

    void subscribe(const AnySubscriber<OutputType, FailureType>& subscriber) const
    {
        state_->core->subscribe(subscriber, [&] { return std::optional<OutputType>(state_->value); });
    }

    std::size_t subscriberCount() const { return state_->core->subscriberCount(); }

private:
    using Core = detail::SubjectCore<OutputType, FailureType>;
    struct State {
        explicit State(OutputType initial)
            : value(std::move(initial))
        {
        }
        OutputType value; // guarded by the core's lock
        std::shared_ptr<Core> core = std::make_shared<Core>();
    };
    std::shared_ptr<State> state_;
};

} // namespace platform
