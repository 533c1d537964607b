#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace foundation {

// The outcome of an operation: a value or an error.
template <typename T, typename E> class Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return storage_.index() == 0; }
    bool isFailure() const { return storage_.index() == 1; }

    const T& value() const& { return std::get<0>(storage_); }
    T& value() & { return std::get<0>(storage_); }
    T&& value() && { return std::get<0>(std::move(storage_)); }
    const E& error() const& { return std::get<1>(storage_); }
    E& error() & { return std::get<1>(storage_); }

    const T* valueIfPresent() const { return std::get_if<0>(&storage_); }
    const E* errorIfPresent() const { return std::get_if<1>(&storage_); }

    std::optional<T> successValue() const { return isSuccess() ? std::optional<T>(value()) : std::nullopt; }
    std::optional<E> failureError() const { return isFailure() ? std::optional<E>(error()) : std::nullopt; }

    // Calls f with the value of a success (or the error of a failure); returns a copy of the
    // result either way, so calls chain.
    template <typename F> Result onSuccess(F&& f) const
    {
        if (isSuccess())
            f(value());
        return *this;
    }
    template <typename F> Result onFailure(F&& f) const
    {
        if (isFailure())
            f(error());
        return *this;
    }

    bool operator==(const Result&) const = default;

private:
    template <std::size_t I, typename V>
    Result(std::in_place_index_t<I> index, V&& value)
        : storage_(index, std::forward<V>(value))
    {
    }
    std::variant<T, E> storage_;
};

} // namespace foundation
