#pragma once

#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace foundation {

namespace detail {
template <typename E>
concept HasDescriptionMember = requires(const E& e)
{
    {
        e.description()
        } -> std::convertible_to<std::string>;
};
template <typename E>
concept HasDescriptionFunction = requires(const E& e)
{
    {
        description(e)
        } -> std::convertible_to<std::string>;
};

// The what() of an exception held by pointer; "unknown error" for anything else.
std::string describeException(const std::exception_ptr& error);

template <typename E> std::string describeError(const E& error)
{
    if constexpr (HasDescriptionMember<E>) {
        return error.description();
    } else if constexpr (HasDescriptionFunction<E>) {
        return description(error);
    } else if constexpr (std::derived_from<E, std::exception>) {
        return error.what();
    } else if constexpr (std::same_as<E, std::error_code>) {
        return error.message();
    } else if constexpr (std::same_as<E, std::exception_ptr>) {
        return describeException(error);
    } else if constexpr (std::convertible_to<const E&, std::string>) {
        return std::string(error);
    } else {
        return "An unknown error occurred.";
    }
}
} // namespace detail

// Any error value of any area, kept with its type so a caller can look at it
// again (as<E>()) and read its description. Copies share the value.
class AnyError {
public:
    template <typename E>
    requires(!std::same_as<std::decay_t<E>, AnyError>)
        AnyError(E&& error) // NOLINT: implicit, so any error can be handed over as is
        : holder_(std::make_shared<Holder<std::decay_t<E>>>(std::forward<E>(error)))
    {
    }

    // The error's own description (a description() member or function, or an
    // exception's what()).
    std::string description() const { return holder_->description(); }

    template <typename E> const E* as() const
    {
        auto* holder = dynamic_cast<const Holder<E>*>(holder_.get());
        return holder ? &holder->error : nullptr;
    }
    template <typename E> bool is() const { return as<E>() != nullptr; }
    const std::type_info& type() const { return holder_->type(); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual std::string description() const = 0;
        virtual const std::type_info& type() const = 0;
    };
    template <typename E> struct Holder final : Base {
        template <typename X>
        explicit Holder(X&& e)
            : error(std::forward<X>(e))
        {
        }
        std::string description() const override { return detail::describeError(error); }
        const std::type_info& type() const override { return typeid(E); }
        E error;
    };

    std::shared_ptr<const Base> holder_;
};

} // namespace foundation
