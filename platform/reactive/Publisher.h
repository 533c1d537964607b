#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Subscriber.h"

namespace platform {

// Anything with Output, Failure and subscribe(AnySubscriber<Output, Failure>).
// Publishers are cheap values: copies of a subject refer to the same subject,
// an operator holds a copy of its upstream.
template <typename P>
concept Publisher = requires(const P& publisher, const AnySubscriber<typename P::Output, typename P::Failure>& s)
{
    typename P::Output;
    typename P::Failure;
    publisher.subscribe(s);
};

template <typename Output, typename Failure> class AnyPublisher;

namespace publishers {
template <typename Upstream, typename Transform> class Map;
template <typename Upstream, typename Predicate> class Filter;
template <typename Upstream, typename Equivalent> class RemoveDuplicates;
template <typename Upstream> class ReceiveOn;
template <typename Upstream> class Debounce;
template <typename A, typename B> class CombineLatest;
template <typename A, typename B> class Merge;
} // namespace publishers

// The operators every publisher offers, mixed in by each publisher type.
template <typename Derived, typename OutputType, typename FailureType> class PublisherOperators {
public:
    using Output = OutputType;
    using Failure = FailureType;

    template <typename Transform> auto map(Transform transform) const
    {
        return publishers::Map<Derived, Transform>(self(), std::move(transform));
    }

    template <typename Predicate> auto filter(Predicate isIncluded) const
    {
        return publishers::Filter<Derived, Predicate>(self(), std::move(isIncluded));
    }

    auto removeDuplicates() const
    {
        return removeDuplicates([](const Output& a, const Output& b) { return a == b; });
    }

    template <typename Equivalent> auto removeDuplicates(Equivalent areEquivalent) const
    {
        return publishers::RemoveDuplicates<Derived, Equivalent>(self(), std::move(areEquivalent));
    }

    // Delivers values and completion asynchronously on the queue, in order.
    auto receiveOn(DispatchQueue queue) const { return publishers::ReceiveOn<Derived>(self(), std::move(queue)); }

    // Passes a value on only once `seconds` have passed on `queue` without a
    // newer one; the time is that of platform::Clock::current().
    auto debounce(double seconds, DispatchQueue queue) const
    {
        return publishers::Debounce<Derived>(self(), seconds, std::move(queue));
    }

    // Pairs of the latest values of both, once each has sent one.
    template <Publisher Other> auto combineLatest(const Other& other) const
    {
        return publishers::CombineLatest<Derived, Other>(self(), other);
    }

    // The values of both as they come; finishes when both finished.
    template <Publisher Other> auto merge(const Other& other) const
    {
        return publishers::Merge<Derived, Other>(self(), other);
    }

    AnyPublisher<Output, Failure> eraseToAnyPublisher() const { return AnyPublisher<Output, Failure>(self()); }

    // Subscribes with closures; the subscription lives as long as the token.
    AnyCancellable sink(std::function<void(const Completion<Failure>&)> receiveCompletion,
        std::function<void(const Output&)> receiveValue) const;

    AnyCancellable sink(std::function<void(const Output&)> receiveValue) const requires std::same_as<Failure, Never>
    {
        return sink(nullptr, std::move(receiveValue));
    }

    // Writes every value into object->*member (a plain member or a Published).
    // The strong form keeps the object alive for the subscription's life; the
    // weak form ignores values once the object is gone.
    template <typename Root, typename Member>
    AnyCancellable assign(
        Member Root::*member, std::shared_ptr<Root> object) const requires std::same_as<Failure, Never>
    {
        return sink([member, object = std::move(object)](const Output& value) { (*object).*member = value; });
    }

    template <typename Root, typename Member>
    AnyCancellable assign(Member Root::*member, std::weak_ptr<Root> object) const requires std::same_as<Failure, Never>
    {
        return sink([member, object = std::move(object)](const Output& value) {
            if (auto target = object.lock()) {
                (*target).*member = value;
            }
        });
    }

    // Calls receiveValue(object, value) while the object exists; once it is
    // gone, values are ignored. The subscription never keeps the object alive.
    template <typename Root>
    AnyCancellable sink(std::weak_ptr<Root> object,
        std::function<void(Root&, const Output&)> receiveValue) const requires std::same_as<Failure, Never>
    {
        return sink([object = std::move(object), receiveValue = std::move(receiveValue)](const Output& value) {
            if (auto target = object.lock()) {
                receiveValue(*target, value);
            }
        });
    }

protected:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

namespace detail {

// The end of a chain made by sink(): calls the closures until cancelled or completed.
template <typename Input, typename Failure> class Sink final : public Subscriber<Input, Failure>, public Cancellable {
public:
    Sink(std::function<void(const Completion<Failure>&)> receiveCompletion,
        std::function<void(const Input&)> receiveValue)
        : receiveCompletion_(std::move(receiveCompletion))
        , receiveValue_(std::move(receiveValue))
    {
    }

    void receiveSubscription(std::shared_ptr<Subscription> subscription) override
    {
        {
            std::lock_guard lock(mutex_);
            if (!done_.load(std::memory_order_acquire)) {
                upstream_ = std::move(subscription);
                return;
            }
        }
        subscription->cancel();
    }

    void receiveValue(const Input& value) override
    {
        if (!done_.load(std::memory_order_acquire) && receiveValue_) {
            receiveValue_(value);
        }
    }

    void receiveCompletion(const Completion<Failure>& completion) override
    {
        if (done_.exchange(true)) {
            return;
        }
        releaseUpstream();
        if (receiveCompletion_) {
            receiveCompletion_(completion);
        }
    }

    void cancel() override
    {
        if (done_.exchange(true)) {
            return;
        }
        if (auto upstream = releaseUpstream()) {
            upstream->cancel();
        }
    }

private:
    std::shared_ptr<Subscription> releaseUpstream()
    {
        std::lock_guard lock(mutex_);
        return std::move(upstream_);
    }

    // The closures stay until the sink is destroyed: they may be running when
    // cancel() comes (even from inside themselves).
    std::function<void(const Completion<Failure>&)> receiveCompletion_;
    std::function<void(const Input&)> receiveValue_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::shared_ptr<Subscription> upstream_;
};

// Passes subscription and completion through unchanged.
template <typename Input, typename Output, typename Failure>
class ForwardingSubscriber : public Subscriber<Input, Failure> {
public:
    explicit ForwardingSubscriber(AnySubscriber<Output, Failure> downstream)
        : downstream_(std::move(downstream))
    {
    }
    void receiveSubscription(std::shared_ptr<Subscription> subscription) override
    {
        downstream_->receiveSubscription(std::move(subscription));
    }
    void receiveCompletion(const Completion<Failure>& completion) override
    {
        downstream_->receiveCompletion(completion);
    }

protected:
    AnySubscriber<Output, Failure> downstream_;
};

// A subscription that remembers it was cancelled, for operators whose
// deliveries happen later (on a queue, after a delay).
class FlaggedSubscription final : public Subscription {
public:
    explicit FlaggedSubscription(std::shared_ptr<Subscription> upstream)
        : upstream_(std::move(upstream))
    {
    }
    void cancel() override
    {
        if (!cancelled_.exchange(true)) {
            upstream_->cancel();
        }
    }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

private:
    std::shared_ptr<Subscription> upstream_;
    std::atomic<bool> cancelled_{false};
};

} // namespace detail

template <typename Derived, typename O, typename F>
AnyCancellable PublisherOperators<Derived, O, F>::sink(
    std::function<void(const Completion<F>&)> receiveCompletion, std::function<void(const O&)> receiveValue) const
{
    auto sink = std::make_shared<detail::Sink<O, F>>(std::move(receiveCompletion), std::move(receiveValue));
    self().subscribe(sink);
    return AnyCancellable(std::shared_ptr<Cancellable>(sink));
}

// A publisher of a given output and failure, whatever built it.
template <typename OutputType, typename FailureType>
class AnyPublisher : public PublisherOperators<AnyPublisher<OutputType, FailureType>, OutputType, FailureType> {
public:
    using SubscribeFunction = std::function<void(const AnySubscriber<OutputType, FailureType>&)>;

    // A publisher that finishes at once.
    AnyPublisher()
        : AnyPublisher(SubscribeFunction([](const AnySubscriber<OutputType, FailureType>& subscriber) {
            subscriber->receiveSubscription(std::make_shared<detail::EmptySubscription>());
            subscriber->receiveCompletion(Completion<FailureType>::finished());
        }))
    {
    }

    // A publisher defined by what it does for each subscriber.
    explicit AnyPublisher(SubscribeFunction subscribe)
        : subscribe_(std::make_shared<const SubscribeFunction>(std::move(subscribe)))
    {
    }

    template <Publisher P>
    requires(
        !std::same_as<P,
            AnyPublisher> && std::same_as<typename P::Output, OutputType> && std::same_as<typename P::Failure, FailureType>)
        AnyPublisher(P publisher) // NOLINT: implicit, like the erasure it is
        : AnyPublisher(SubscribeFunction(
            [publisher = std::move(publisher)](
                const AnySubscriber<OutputType, FailureType>& subscriber) { publisher.subscribe(subscriber); }))
    {
    }

    void subscribe(const AnySubscriber<OutputType, FailureType>& subscriber) const { (*subscribe_)(subscriber); }

private:
    std::shared_ptr<const SubscribeFunction> subscribe_;
};

// One value, then finished.
template <typename OutputType, typename FailureType = Never>
class Just : public PublisherOperators<Just<OutputType, FailureType>, OutputType, FailureType> {
public:
    explicit Just(OutputType value)
        : value_(std::move(value))
    {
    }
    void subscribe(const AnySubscriber<OutputType, FailureType>& subscriber) const
    {
        auto subscription
            = std::make_shared<detail::FlaggedSubscription>(std::make_shared<detail::EmptySubscription>());
        subscriber->receiveSubscription(subscription);
        if (!subscription->isCancelled()) {
            subscriber->receiveValue(value_);
        }
        if (!subscription->isCancelled()) {
            subscriber->receiveCompletion(Completion<FailureType>::finished());
        }
    }

private:
    OutputType value_;
};

// Fails at once with the error.
template <typename OutputType, typename FailureType>
class Fail : public PublisherOperators<Fail<OutputType, FailureType>, OutputType, FailureType> {
public:
    explicit Fail(FailureType error)
        : error_(std::move(error))
    {
    }
    void subscribe(const AnySubscriber<OutputType, FailureType>& subscriber) const
    {
        subscriber->receiveSubscription(std::make_shared<detail::EmptySubscription>());
        subscriber->receiveCompletion(Completion<FailureType>::failure(error_));
    }

private:
    FailureType error_;
};

namespace publishers {

template <typename Upstream, typename Transform>
class Map : public PublisherOperators<Map<Upstream, Transform>,
                std::decay_t<std::invoke_result_t<const Transform&, const typename Upstream::Output&>>,
                typename Upstream::Failure> {
public:
    using In = typename Upstream::Output;
    using Out = std::decay_t<std::invoke_result_t<const Transform&, const In&>>;
    using Error = typename Upstream::Failure;

    Map(Upstream upstream, Transform transform)
        : upstream_(std::move(upstream))
        , transform_(std::move(transform))
    {
    }
    void subscribe(const AnySubscriber<Out, Error>& subscriber) const
    {
        upstream_.subscribe(std::make_shared<Inner>(subscriber, transform_));
    }

private:
    struct Inner final : detail::ForwardingSubscriber<In, Out, Error> {
        Inner(AnySubscriber<Out, Error> downstream, Transform transform)
            : detail::ForwardingSubscriber<In, Out, Error>(std::move(downstream))
            , transform(std::move(transform))
        {
        }
        void receiveValue(const In& value) override { this->downstream_->receiveValue(transform(value)); }
        Transform transform;
    };
    Upstream upstream_;
    Transform transform_;
};

template <typename Upstream, typename Predicate>
class Filter
    : public PublisherOperators<Filter<Upstream, Predicate>, typename Upstream::Output, typename Upstream::Failure> {
public:
    using Out = typename Upstream::Output;
    using Error = typename Upstream::Failure;

    Filter(Upstream upstream, Predicate isIncluded)
        : upstream_(std::move(upstream))
        , isIncluded_(std::move(isIncluded))
    {
    }
    void subscribe(const AnySubscriber<Out, Error>& subscriber) const
    {
        upstream_.subscribe(std::make_shared<Inner>(subscriber, isIncluded_));
    }

private:
    struct Inner final : detail::ForwardingSubscriber<Out, Out, Error> {
        Inner(AnySubscriber<Out, Error> downstream, Predicate isIncluded)
            : detail::ForwardingSubscriber<Out, Out, Error>(std::move(downstream))
            , isIncluded(std::move(isIncluded))
        {
        }
        void receiveValue(const Out& value) override
        {
            if (isIncluded(value)) {
                this->downstream_->receiveValue(value);
            }
        }
        Predicate isIncluded;
    };
    Upstream upstream_;
    Predicate isIncluded_;
};

template <typename Upstream, typename Equivalent>
class RemoveDuplicates : public PublisherOperators<RemoveDuplicates<Upstream, Equivalent>, typename Upstream::Output,
                             typename Upstream::Failure> {
public:
    using Out = typename Upstream::Output;
    using Error = typename Upstream::Failure;

    RemoveDuplicates(Upstream upstream, Equivalent areEquivalent)
        : upstream_(std::move(upstream))
        , areEquivalent_(std::move(areEquivalent))
    {
    }
    void subscribe(const AnySubscriber<Out, Error>& subscriber) const
    {
        upstream_.subscribe(std::make_shared<Inner>(subscriber, areEquivalent_));
    }

private:
    // Subjects may be sent to from several threads at once, so the last value
    // is compared and replaced under a lock.
    struct Inner final : detail::ForwardingSubscriber<Out, Out, Error> {
        Inner(AnySubscriber<Out, Error> downstream, Equivalent areEquivalent)
            : detail::ForwardingSubscriber<Out, Out, Error>(std::move(downstream))
            , areEquivalent(std::move(areEquivalent))
        {
        }
        void receiveValue(const Out& value) override
        {
            {
                std::lock_guard lock(mutex);
                if (last && areEquivalent(*last, value)) {
                    return;
                }
                last = value;
            }
            this->downstream_->receiveValue(value);
        }
        Equivalent areEquivalent;
        std::mutex mutex;
        std::optional<Out> last;
    };
    Upstream upstream_;
    Equivalent areEquivalent_;
};

template <typename Upstream>
class ReceiveOn
    : public PublisherOperators<ReceiveOn<Upstream>, typename Upstream::Output, typename Upstream::Failure> {
public:
    using Out = typename Upstream::Output;
    using Error = typename Upstream::Failure;

    ReceiveOn(Upstream upstream, DispatchQueue queue)
        : upstream_(std::move(upstream))
        , queue_(std::move(queue))
    {
    }
    void subscribe(const AnySubscriber<Out, Error>& subscriber) const
    {
        upstream_.subscribe(std::make_shared<Inner>(subscriber, queue_));
    }

private:
    struct Inner final : Subscriber<Out, Error>, std::enable_shared_from_this<Inner> {
        Inner(AnySubscriber<Out, Error> downstream, DispatchQueue queue)
            : downstream(std::move(downstream))
            , queue(std::move(queue))
        {
        }
        void receiveSubscription(std::shared_ptr<Subscription> upstream) override
        {
            subscription = std::make_shared<detail::FlaggedSubscription>(std::move(upstream));
            downstream->receiveSubscription(subscription);
        }
        void receiveValue(const Out& value) override
        {
            queue.async([self = this->shared_from_this(), value] {
                // Cancelled after the hop was queued: the value is dropped.
                if (!self->subscription->isCancelled()) {
                    self->downstream->receiveValue(value);
                }
            });
        }
        void receiveCompletion(const Completion<Error>& completion) override
        {
            queue.async([self = this->shared_from_this(), completion] {
                if (!self->subscription->isCancelled()) {
                    self->downstream->receiveCompletion(completion);
                }
            });
        }
        AnySubscriber<Out, Error> downstream;
        DispatchQueue queue;
        std::shared_ptr<detail::FlaggedSubscription> subscription;
    };
    Upstream upstream_;
    DispatchQueue queue_;
};

template <typename Upstream>
class Debounce : public PublisherOperators<Debounce<Upstream>, typename Upstream::Output, typename Upstream::Failure> {
public:
    using Out = typename Upstream::Output;
    using Error = typename Upstream::Failure;

    Debounce(Upstream upstream, double seconds, DispatchQueue queue)
        : upstream_(std::move(upstream))
        , seconds_(seconds)
        , queue_(std::move(queue))
    {
    }
    void subscribe(const AnySubscriber<Out, Error>& subscriber) const
    {
        upstream_.subscribe(std::make_shared<Inner>(subscriber, seconds_, queue_));
    }

private:
    // One timer per subscription, moved forward by every value: a burst of values
    // costs one pending deadline, not one queued block per value.
    struct Inner final : Subscriber<Out, Error>, std::enable_shared_from_this<Inner> {
        Inner(AnySubscriber<Out, Error> downstream, double seconds, DispatchQueue queue)
            : downstream(std::move(downstream))
            , seconds(seconds)
            , queue(std::move(queue))
        {
        }
        ~Inner() override
        {
            if (timer) {
                timer->cancel();
            }
        }
        void receiveSubscription(std::shared_ptr<Subscription> upstream) override
        {
            subscription = std::make_shared<detail::FlaggedSubscription>(std::move(upstream));
            downstream->receiveSubscription(subscription);
        }
        void receiveValue(const Out& value) override
        {
            std::lock_guard lock(mutex);
            pending = value;
            dueAt = DispatchTime::inSeconds(seconds);
            if (!timer) {
                timer.emplace(queue);
                timer->setEventHandler([weak = this->weak_from_this()] {
                    if (auto self = weak.lock()) {
                        self->fire();
                    }
                });
                timer->schedule(dueAt);
                timer->resume();
            } else {
                timer->schedule(dueAt);
            }
        }
        void receiveCompletion(const Completion<Error>& completion) override
        {
            queue.async([self = this->shared_from_this(), completion] {
                // A normal end still hands on the last value; a failure drops it.
                auto last = self->takePending(true);
                if (self->subscription->isCancelled()) {
                    return;
                }
                if (last && completion.isFinished()) {
                    self->downstream->receiveValue(*last);
                }
                self->downstream->receiveCompletion(completion);
            });
        }
        void fire()
        {
            auto value = takePending(false);
            if (value && !subscription->isCancelled()) {
                downstream->receiveValue(*value);
            }
        }
        // The pending value once its quiet time has passed (a firing queued
        // before a newer value came finds it not due yet); at the end, at once.
        std::optional<Out> takePending(bool atEnd)
        {
            std::lock_guard lock(mutex);
            if (atEnd) {
                if (timer) {
                    timer->cancel();
                }
            } else if (DispatchTime::now() < dueAt) {
                return std::nullopt;
            }
            return std::exchange(pending, std::nullopt);
        }
        AnySubscriber<Out, Error> downstream;
        double seconds;
        DispatchQueue queue;
        std::shared_ptr<detail::FlaggedSubscription> subscription;
        std::mutex mutex;
        std::optional<Out> pending;
        DispatchTime dueAt = DispatchTime::distantFuture();
        std::optional<DispatchSourceTimer> timer;
    };
    Upstream upstream_;
    double seconds_;
    DispatchQueue queue_;
};

namespace detail {

// Shared by the operators that join two upstreams. Deliveries are serialised
// by a recursive lock (a subscriber may send into an upstream from inside a
// delivery); cancelling takes only the small subscription lock.
template <typename Output, typename Failure> class JoinState : public Subscription {
public:
    explicit JoinState(AnySubscriber<Output, Failure> downstream)
        : downstream_(std::move(downstream))
    {
    }

    void cancel() override
    {
        if (cancelled_.exchange(true)) {
            return;
        }
        cancelUpstreams(-1);
    }

    void setUpstream(int index, std::shared_ptr<Subscription> subscription)
    {
        {
            std::lock_guard lock(subscriptionMutex_);
            if (!cancelled_.load(std::memory_order_acquire)) {
                upstreams_[index] = std::move(subscription);
                return;
            }
        }
        subscription->cancel();
    }

    // Returns true when the join is over and `completion` should go downstream.
    bool upstreamCompleted(int index, const Completion<Failure>& completion)
    {
        if (done_) {
            return false;
        }
        if (completion.isFailure() || ++finished_ == 2) {
            done_ = true;
            cancelUpstreams(1 - index);
            return true;
        }
        return false;
    }

    bool isActive() const { return !done_ && !cancelled_.load(std::memory_order_acquire); }

    std::recursive_mutex deliveryMutex;
    AnySubscriber<Output, Failure> downstream_;

private:
    void cancelUpstreams(int only)
    {
        std::shared_ptr<Subscription> taken[2];
        {
            std::lock_guard lock(subscriptionMutex_);
            for (int i = 0; i < 2; ++i) {
                if (only < 0 || only == i) {
                    taken[i] = std::move(upstreams_[i]);
                }
            }
        }
        for (auto& subscription : taken) {
            if (subscription) {
                subscription->cancel();
            }
        }
    }

    std::atomic<bool> cancelled_{false};
    bool done_ = false;
    int finished_ = 0;
    std::mutex subscriptionMutex_;
    std::shared_ptr<Subscription> upstreams_[2];
};

template <typename State, typename Input, typename Failure, int Index>
class JoinSide final : public Subscriber<Input, Failure> {
public:
    explicit JoinSide(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }
    void receiveSubscription(std::shared_ptr<Subscription> subscription) override
    {
        state_->setUpstream(Index, std::move(subscription));
    }
    void receiveValue(const Input& value) override { state_->template receive<Index>(value); }
    void receiveCompletion(const Completion<Failure>& completion) override
    {
        std::lock_guard lock(state_->deliveryMutex);
        if (state_->upstreamCompleted(Index, completion)) {
            state_->downstream_->receiveCompletion(completion);
        }
    }

private:
    std::shared_ptr<State> state_;
};

} // namespace detail

template <typename A, typename B>
class CombineLatest : public PublisherOperators<CombineLatest<A, B>, std::tuple<typename A::Output, typename B::Output>,
                          typename A::Failure> {
public:
    static_assert(std::is_same_v<typename A::Failure, typename B::Failure>, "combineLatest needs one failure type");
    using Out = std::tuple<typename A::Output, typename B::Output>;
    using Error = typename A::Failure;

    CombineLatest(A a, B b)
        : a_(std::move(a))
        , b_(std::move(b))
    {
    }
    void subscribe(const AnySubscriber<Out, Error>& subscriber) const
    {
        auto state = std::make_shared<State>(subscriber);
        subscriber->receiveSubscription(state);
        a_.subscribe(std::make_shared<detail::JoinSide<State, typename A::Output, Error, 0>>(state));
        b_.subscribe(std::make_shared<detail::JoinSide<State, typename B::Output, Error, 1>>(state));
    }

private:
    struct State final : detail::JoinState<Out, Error> {
        using detail::JoinState<Out, Error>::JoinState;
        template <int Index, typename V> void receive(const V& value)
        {
            std::lock_guard lock(this->deliveryMutex);
            if (!this->isActive()) {
                return;
            }
            if constexpr (Index == 0) {
                a = value;
            } else {
                b = value;
            }
            if (a && b) {
                this->downstream_->receiveValue(Out(*a, *b));
            }
        }
        std::optional<typename A::Output> a;
        std::optional<typename B::Output> b;
    };
    A a_;
    B b_;
};

template <typename A, typename B>
class Merge : public PublisherOperators<Merge<A, B>, typename A::Output, typename A::Failure> {
public:
    static_assert(std::is_same_v<typename A::Output, typename B::Output>, "merge needs one output type");
    static_assert(std::is_same_v<typename A::Failure, typename B::Failure>, "merge needs one failure type");
    using Out = typename A::Output;
    using Error = typename A::Failure;

    Merge(A a, B b)
        : a_(std::move(a))
        , b_(std::move(b))
    {
    }
    void subscribe(const AnySubscriber<Out, Error>& subscriber) const
    {
        auto state = std::make_shared<State>(subscriber);
        subscriber->receiveSubscription(state);
        a_.subscribe(std::make_shared<detail::JoinSide<State, Out, Error, 0>>(state));
        b_.subscribe(std::make_shared<detail::JoinSide<State, Out, Error, 1>>(state));
    }

private:
    struct State final : detail::JoinState<Out, Error> {
        using detail::JoinState<Out, Error>::JoinState;
        template <int, typename V> void receive(const V& value)
        {
            std::lock_guard lock(this->deliveryMutex);
            if (this->isActive()) {
                this->downstream_->receiveValue(value);
            }
        }
    };
    A a_;
    B b_;
};

} // namespace publishers
} // namespace platform
