#pragma once

#include <atomic>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/dispatch/Executor.h"
#include "foundation/future/InvalidationToken.h"
#include "foundation/future/Possible.h"
#include "foundation/locks/QueueLocks.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/DispatchTime.h"

namespace foundation {

template <typename T> class Future;
template <typename T> class FutureAwaiter;

// Anything that hands its value to subscribers through an executor.
template <typename F>
concept FutureValueProviding = requires(const F& f, const Executor& executor)
{
    typename F::FutureValue;
    f.onComplete(executor, [](const typename F::FutureValue&) {});
};

namespace detail {
template <typename X> struct IsFuture : std::false_type {
};
template <typename U> struct IsFuture<Future<U>> : std::true_type {
};

// Completing a future twice is a caller bug; the value is never replaced.
[[noreturn]] void stopOnSecondCompletion();

// Executors and subscriptions need copyable callables; sharing the callable
// also lets move-only work be handed over.
template <typename F> auto shareCallable(F f)
{
    return [shared = std::make_shared<F>(std::move(f))](
               auto&&... args) -> decltype(auto) { return (*shared)(std::forward<decltype(args)>(args)...); };
}
} // namespace detail

// A value that arrives later, set exactly once and handed to every subscriber
// through the subscriber's executor. A handle: copies are the same future, which
// lives while a handle or a pending subscription that will complete it refers to
// it. Futures cannot fail; failures and cancellation belong in the value type
// (Possible<T>, Result<T, E>). Subscriber callbacks never run while the
// future's lock is held.
template <typename T> class Future {
    static_assert(std::is_copy_constructible_v<T>, "every subscriber gets its own copy of the value");

public:
    using FutureValue = T;
    using Callback = std::function<void(const T&)>;
    using Resolve = std::function<void(T)>;

    // Pending.
    Future()
        : state_(std::make_shared<State>())
    {
    }

    // Already completed; nobody is notified because nobody has subscribed yet.
    static Future withValue(T value)
    {
        Future future;
        future.state_->value.emplace(std::move(value));
        return future;
    }

    // Without a delay, completed at once; with one, completed from the default
    // global queue once the delay (seconds) has passed.
    static Future withValue(T value, std::optional<double> delay)
    {
        if (!delay) {
            return withValue(std::move(value));
        }
        Future future;
        platform::DispatchQueue::global().asyncAfter(
            *delay, [future, value = std::move(value)] { future.complete(value); });
        return future;
    }

    // Hands the executor a block that runs the work and completes with its result.
    template <typename W>
    requires std::convertible_to<std::invoke_result_t<W&>, T>
    static Future run(const Executor& executor, W work)
    {
        Future future;
        executor([future, work = detail::shareCallable(std::move(work))]() mutable { future.complete(work()); });
        return future;
    }

    // Hands the executor a block that runs the resolver; the future completes
    // when the resolver (or whoever it hands the callback to) calls resolve.
    template <typename R> static Future resolving(const Executor& executor, R resolver)
    {
        Future future;
        executor([future, resolver = detail::shareCallable(std::move(resolver))]() mutable {
            resolver(Resolve([future](T value) { future.complete(std::move(value)); }));
        });
        return future;
    }

    // Cancellable work guarded by a token. Work that takes the token may look at
    // it while running and returns a Possible itself; plain work is cancelled when
    // the token is invalid before it starts, and its result is dropped when the
    // token is invalidated while it runs.
    template <typename W>
    requires(Possibly<T>&& std::invocable<W&, const Invalidatable&>) static Future
        run(const Executor& executor, const InvalidationToken& token, W work)
    {
        return run(executor, token.validatingWithToken(std::move(work)));
    }
    template <typename W>
    requires(Possibly<T>&& std::invocable<W&>) static Future
        run(const Executor& executor, const InvalidationToken& token, W work)
    {
        return run(executor, token.validating(std::move(work)));
    }

    // Stores the value and notifies every subscriber, in subscription order, on
    // this thread (each through its executor). Completing twice stops the program.
    void complete(T value) const
    {
        if (!tryComplete(std::move(value))) {
            detail::stopOnSecondCompletion();
        }
    }

    // As complete(), for producers that may race each other (a result against a
    // time-out): false, and nothing changes, when the future already holds a value.
    bool tryComplete(T value) const
    {
        auto state = state_;
        std::vector<Callback> completions;
        bool stored = state->lock.read([&] {
            if (state->value) {
                return false;
            }
            state->value.emplace(std::move(value));
            completions.swap(state->completions);
            return true;
        });
        if (!stored) {
            return false;
        }
        // The value never changes once set, so it is read without the lock.
        for (auto& completion : completions) {
            completion(*state->value);
        }
        return true;
    }

    // Subscribes. An already completed future still delivers through the
    // executor (so Dispatch::main is always later, Dispatch::immediate at once).
    template <typename C>
    requires std::invocable<C&, const T&> Future onComplete(const Executor& executor, C callback)
    const
    {
        Callback bound = bind(executor, std::move(callback));
        auto state = state_;
        bool completed = state->lock.read([&] {
            if (state->value) {
                return true;
            }
            state->completions.push_back(std::move(bound));
            return false;
        });
        if (completed) {
            bound(*state->value);
        }
        return *this;
    }

    template <typename C> Future onCompleteOnMain(C callback) const
    {
        return onComplete(Dispatch::main, std::move(callback));
    }

    bool isCompleted() const
    {
        return state_->lock.read([&] { return state_->value.has_value(); });
    }

    // The value when completed, without subscribing.
    std::optional<T> peek() const
    {
        return state_->lock.read([&] { return state_->value; });
    }

    // Blocks until the value arrives or the deadline passes (then absent). The
    // value travels through the default global queue, so waiting on the main
    // thread for a future completed from the main queue only ends at the deadline.
    std::optional<T> wait(platform::DispatchTime deadline) const
    {
        struct Cell {
            SemaphoreLock lock;
            std::optional<T> value;
        };
        auto cell = std::make_shared<Cell>();
        platform::DispatchSemaphore arrived(0);
        onComplete(asyncExecutor(platform::DispatchQueue::global()), [cell, arrived](const T& value) {
            cell->lock.write([&] { cell->value.emplace(value); });
            arrived.signal();
        });
        arrived.wait(deadline);
        return cell->lock.read([&] { return cell->value; });
    }

    // The transform runs on the thread that completes this future.
    template <typename F> auto map(F transform) const -> Future<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        Future<U> result;
        onComplete(Dispatch::immediate,
            [result, transform = detail::shareCallable(std::move(transform))](
                const T& value) mutable { result.complete(transform(value)); });
        return result;
    }

    // The transform returns a future; the result follows it.
    template <typename F> auto flatMap(F transform) const -> std::decay_t<std::invoke_result_t<F&, const T&>>
    {
        using Inner = std::decay_t<std::invoke_result_t<F&, const T&>>;
        static_assert(detail::IsFuture<Inner>::value, "flatMap needs a transform that returns a Future");
        using U = typename Inner::FutureValue;
        Inner result;
        onComplete(Dispatch::immediate,
            [result, transform = detail::shareCallable(std::move(transform))](const T& value) mutable {
                transform(value).onComplete(Dispatch::immediate, [result](const U& inner) { result.complete(inner); });
            });
        return result;
    }

    // Completes on the main queue once every future has completed. The values
    // are in the order the futures completed, not the order given.
    template <std::ranges::input_range R>
    requires FutureValueProviding<std::ranges::range_value_t<R>> && std::same_as<
        typename std::ranges::range_value_t<R>::FutureValue, T>
    static Future<std::vector<T>> all(R&& futures)
    {
        struct Collected {
            SemaphoreLock lock;
            std::vector<T> values;
        };
        Future<std::vector<T>> result;
        auto collected = std::make_shared<Collected>();
        platform::DispatchGroup group;
        for (auto&& future : futures) {
            group.enter();
            future.onComplete(Dispatch::immediate, [collected, group](const T& value) {
                collected->lock.write([&] { collected->values.push_back(value); });
                group.leave();
            });
        }
        // The extra enter keeps an empty sequence from notifying before the
        // notification is in place.
        group.enter();
        group.notify(platform::DispatchQueue::global(), [result, collected] {
            Dispatch::main([result, collected] {
                result.complete(collected->lock.read([&] { return std::move(collected->values); }));
            });
        });
        group.leave();
        return result;
    }

    // As all(), then folds the values in that order, on the main queue.
    template <std::ranges::input_range R, typename U, typename F>
    static Future<U> reduce(R&& futures, U initial, F combine)
    {
        Future<U> result;
        all(std::forward<R>(futures))
            .onComplete(Dispatch::immediate,
                [result, initial = std::move(initial), combine = detail::shareCallable(std::move(combine))](
                    const std::vector<T>& values) mutable {
                    U accumulated = initial;
                    for (const T& value : values) {
                        accumulated = combine(std::move(accumulated), value);
                    }
                    result.complete(std::move(accumulated));
                });
        return result;
    }

    // --- Futures of cancellable work (T is a Possible) ---

    template <typename P = T>
    requires Possibly<P>
    void completeWrapped(typename P::Wrapped value) const { complete(P(std::move(value))); }

    template <typename P = T>
    requires Possibly<P>
    void cancel() const { complete(P()); }

    // The callback runs only for a completed value.
    template <typename C, typename P = T>
    requires Possibly<P> Future onCompleted(const Executor& executor, C callback)
    const
    {
        return onComplete(executor, [callback = detail::shareCallable(std::move(callback))](const P& possible) mutable {
            possible.ifCompleted(callback);
        });
    }

    // The callback runs only when cancelled.
    template <typename C, typename P = T>
    requires Possibly<P> Future onCancelled(const Executor& executor, C callback)
    const
    {
        return onComplete(executor, [callback = detail::shareCallable(std::move(callback))](const P& possible) mutable {
            possible.ifCancelled(callback);
        });
    }

    // A completed value goes through the transform (which returns a future of a
    // Possible); cancelled stays cancelled.
    template <typename F, typename P = T>
    requires Possibly<P>
    auto flatMapCompleted(F transform) const -> std::decay_t<std::invoke_result_t<F&, const typename P::Wrapped&>>
    {
        using Inner = std::decay_t<std::invoke_result_t<F&, const typename P::Wrapped&>>;
        static_assert(detail::IsFuture<Inner>::value && Possibly<typename Inner::FutureValue>,
            "flatMapCompleted needs a transform that returns a Future of a Possible");
        using V = typename Inner::FutureValue;
        Inner result;
        onComplete(Dispatch::immediate,
            [result, transform = detail::shareCallable(std::move(transform))](const P& possible) mutable {
                possible.ifCompleted([&](const typename P::Wrapped& value) {
                    transform(value).onComplete(
                        Dispatch::immediate, [result](const V& inner) { result.complete(inner); });
                });
                possible.ifCancelled([&] { result.complete(V()); });
            });
        return result;
    }

    // A completed value goes through the transform (which returns a plain
    // future, followed on the main queue); cancelled stays cancelled.
    template <typename F, typename P = T>
    requires Possibly<P>
    auto flatMapValue(F transform) const
        -> Future<Possible<typename std::decay_t<std::invoke_result_t<F&, const typename P::Wrapped&>>::FutureValue>>
    {
        using Inner = std::decay_t<std::invoke_result_t<F&, const typename P::Wrapped&>>;
        using U = typename Inner::FutureValue;
        Future<Possible<U>> result;
        onComplete(Dispatch::immediate,
            [result, transform = detail::shareCallable(std::move(transform))](const P& possible) mutable {
                possible.ifCompleted([&](const typename P::Wrapped& value) {
                    transform(value).onComplete(
                        Dispatch::main, [result](const U& inner) { result.complete(Possible<U>(inner)); });
                });
                possible.ifCancelled([&] { result.complete(Possible<U>()); });
            });
        return result;
    }

    // Cancelled becomes completed with the given value; completed stays as it is.
    template <typename P = T>
    requires Possibly<P> Future replacingCancellation(typename P::Wrapped replacement)
    const
    {
        Future result;
        onComplete(Dispatch::immediate, [result, replacement = std::move(replacement)](const P& possible) {
            result.complete(possible.isCompleted() ? possible : P(replacement));
        });
        return result;
    }

    // Cancelled follows the fallback future, whatever it yields.
    template <typename P = T>
    requires Possibly<P> Future replacingCancellation(const Future& fallback)
    const
    {
        Future result;
        onComplete(Dispatch::immediate, [result, fallback](const P& possible) {
            if (possible.isCompleted()) {
                result.complete(possible);
            } else {
                fallback.onComplete(Dispatch::immediate, [result](const P& value) { result.complete(value); });
            }
        });
        return result;
    }

    // --- Coroutines ---

    // `co_await future` resumes on the thread that completes the future (at once
    // when it already holds a value).
    FutureAwaiter<T> operator co_await() const { return FutureAwaiter<T>(*this); }
    // `co_await future.resumingOn(Dispatch::main)` always resumes through the executor.
    FutureAwaiter<T> resumingOn(Executor executor) const { return FutureAwaiter<T>(*this, std::move(executor)); }

    // Lets a coroutine return a Future: it runs eagerly up to its first
    // suspension and completes the future with its co_return value. A future
    // cannot fail, so an exception escaping the coroutine stops the program;
    // report failures in the value instead.
    struct promise_type {
        Future future;
        Future get_return_object() { return future; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_value(T value) { future.complete(std::move(value)); }
        void unhandled_exception() noexcept { std::terminate(); }
    };

    bool operator==(const Future& other) const { return state_ == other.state_; }

private:
    struct State {
        SemaphoreLock lock;
        std::optional<T> value;
        // Empty whenever value is present.
        std::vector<Callback> completions;
    };

    template <typename C> static Callback bind(const Executor& executor, C callback)
    {
        return [executor, callback = std::make_shared<C>(std::move(callback))](const T& value) {
            auto cell = std::make_shared<const T>(value);
            executor([callback, cell] { (*callback)(*cell); });
        };
    }

    std::shared_ptr<State> state_;
};

// The producer's handle on a future. A handle: copies complete the same future.
template <typename T> class Promise {
public:
    Promise() = default;

    const Future<T>& future() const { return future_; }

    void complete(T value) const { future_.complete(std::move(value)); }
    // Completes with the other future's value when it arrives.
    void completeWith(const Future<T>& other) const
    {
        other.onComplete(Dispatch::immediate, [future = future_](const T& value) { future.complete(value); });
    }

    template <typename P = T>
    requires Possibly<P>
    void completeWrapped(typename P::Wrapped value) const { future_.completeWrapped(std::move(value)); }

    template <typename P = T>
    requires Possibly<P>
    void cancel() const { future_.cancel(); }

private:
    Future<T> future_;
};

// What `co_await` waits on. The value reaches the awaiter before the coroutine
// resumes; a completion that races the suspension (on another thread, or at
// once through Dispatch::immediate) continues the coroutine without suspending.
// A coroutine awaiting a future that is never completed stays suspended.
template <typename T> class FutureAwaiter {
public:
    explicit FutureAwaiter(Future<T> future)
        : future_(std::move(future))
    {
    }
    FutureAwaiter(Future<T> future, Executor executor)
        : future_(std::move(future))
        , executor_(std::move(executor))
    {
    }

    bool await_ready() const { return !executor_ && future_.isCompleted(); }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        auto rendezvous = std::make_shared<Rendezvous>(handle);
        future_.onComplete(executor_ ? *executor_ : Dispatch::immediate, [this, rendezvous](const T& value) {
            result_.emplace(value);
            if (rendezvous->arrived.exchange(true)) {
                rendezvous->handle.resume();
            }
        });
        // Whoever comes second continues the coroutine: here by not suspending,
        // in the callback by resuming it.
        return !rendezvous->arrived.exchange(true);
    }

    T await_resume()
    {
        if (!result_) {
            result_ = future_.peek();
        }
        return std::move(*result_);
    }

private:
    struct Rendezvous {
        explicit Rendezvous(std::coroutine_handle<> h)
            : handle(h)
        {
        }
        std::coroutine_handle<> handle;
        std::atomic<bool> arrived{false};
    };

    Future<T> future_;
    std::optional<Executor> executor_;
    std::optional<T> result_;
};

} // namespace foundation
