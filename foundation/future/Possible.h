#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace foundation {

// The value of cancellable work: either it completed with a value or it was cancelled.
template <typename T> class Possible {
public:
    using Wrapped = T;

    // Cancelled.
    Possible() = default;
    // Completed with the value.
    explicit Possible(T value)
        : value_(std::move(value))
    {
    }

    static Possible completed(T value) { return Possible(std::move(value)); }
    static Possible cancelled() { return Possible(); }

    bool isCompleted() const { return value_.has_value(); }
    bool isCancelled() const { return !value_.has_value(); }

    // The value when completed, else null.
    const T* valueIfCompleted() const { return value_ ? &*value_ : nullptr; }

    template <typename F> auto map(F&& transform) const -> Possible<std::invoke_result_t<F&, const T&>>
    {
        using U = std::invoke_result_t<F&, const T&>;
        if (!value_) {
            return Possible<U>();
        }
        return Possible<U>(transform(*value_));
    }

    // The transform returns a Possible of its own; cancelled stays cancelled without calling it.
    template <typename F> auto flatMap(F&& transform) const -> std::invoke_result_t<F&, const T&>
    {
        using R = std::invoke_result_t<F&, const T&>;
        if (!value_) {
            return R();
        }
        return transform(*value_);
    }

    template <typename C, typename X> const Possible& handle(C&& onCompleted, X&& onCancelled) const
    {
        if (value_) {
            onCompleted(*value_);
        } else {
            onCancelled();
        }
        return *this;
    }

    template <typename C> const Possible& ifCompleted(C&& callback) const
    {
        if (value_) {
            callback(*value_);
        }
        return *this;
    }

    template <typename X> const Possible& ifCancelled(X&& callback) const
    {
        if (!value_) {
            callback();
        }
        return *this;
    }

    bool operator==(const Possible&) const = default;

private:
    std::optional<T> value_;
};

// A value type with a completed and a cancelled case; futures of such values gain
// cancellation-aware operations.
template <typename P>
concept Possibly = requires(const P& p, const typename P::Wrapped& w)
{
    typename P::Wrapped;
    P(w);
    P();
    {
        p.isCompleted()
        } -> std::convertible_to<bool>;
    {
        p.isCancelled()
        } -> std::convertible_to<bool>;
    p.ifCompleted([](const typename P::Wrapped&) {});
    p.ifCancelled([] {});
};

} // namespace foundation
