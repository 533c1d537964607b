#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "foundation/core/Result.h"

namespace foundation {

// A transformation gave no result.
enum class TransformError { notTransformable };

// Adds transform() and transformOrThrow() to a type: struct Size : Transformable<Size> { ... };
template <typename Self> struct Transformable {
    // f(self).
    template <typename F> decltype(auto) transform(F&& f) const { return std::forward<F>(f)(self()); }

    // f(self) where f gives an optional value: absent fails with notTransformable. Exceptions
    // thrown by f pass through.
    template <typename F> auto transformOrThrow(F&& f) const
    {
        using Value = typename std::invoke_result_t<F&, const Self&>::value_type;
        auto result = f(self());
        if (!result)
            return Result<Value, TransformError>::failure(TransformError::notTransformable);
        return Result<Value, TransformError>::success(std::move(*result));
    }

private:
    const Self& self() const { return static_cast<const Self&>(*this); }
};

} // namespace foundation
