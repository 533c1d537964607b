#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "foundation/core/Result.h"

namespace foundation {

// An optional value was absent.
enum class OptionalError { noValue };

namespace detail {
template <typename R> struct ResultParts;
template <typename T, typename E> struct ResultParts<Result<T, E>> {
    using Value = T;
    using Error = E;
};
} // namespace detail

// Absent gives a failure with OptionalError::noValue (the error type must be constructible from
// it) without calling f; present gives f's outcome.
template <typename T, typename F> auto toResult(const std::optional<T>& value, F&& f)
{
    using Outcome = std::invoke_result_t<F&, const T&>;
    using Error = typename detail::ResultParts<Outcome>::Error;
    if (!value)
        return Outcome::failure(Error(OptionalError::noValue));
    return f(*value);
}

} // namespace foundation
