#pragma once

#include <any>
#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace foundation::logging {

// Error values of any kind, as far as the failure report cares about them.
template <typename E>
concept DescribedError = requires(const E& error)
{
    {
        error.description()
        } -> std::convertible_to<std::string>;
};

template <typename E>
concept ReportableError = DescribedError<E> || std::derived_from<E, std::exception> || std::same_as<E,
    std::error_code> || std::same_as<E, std::exception_ptr> || std::convertible_to<E, std::string_view>;

// An error of any kind that travels with a failure report: the original value
// (for handlers that know its type) and its user-facing description.
class AnyError {
public:
    template <typename E>
    requires(!std::same_as<std::decay_t<E>, AnyError> && ReportableError<std::decay_t<E>>) AnyError(E&& error)
        : description_(describe(error))
        , value_(std::decay_t<E>(std::forward<E>(error)))
    {
    }

    const std::string& description() const { return description_; }
    const std::type_info& type() const { return value_.type(); }
    // The original value when it is an E, else nullptr.
    template <typename E> const E* as() const { return std::any_cast<E>(&value_); }

private:
    template <typename E> static std::string describe(const E& error)
    {
        using T = std::decay_t<E>;
        if constexpr (DescribedError<T>) {
            return std::string(error.description());
        } else if constexpr (std::derived_from<T, std::exception>) {
            return error.what();
        } else if constexpr (std::same_as<T, std::error_code>) {
            return error.message();
        } else if constexpr (std::same_as<T, std::exception_ptr>) {
            return describeException(error);
        } else {
            return std::string(std::string_view(error));
        }
    }
    static std::string describeException(const std::exception_ptr& error);

    std::string description_;
    std::any value_;
};

} // namespace foundation::logging
