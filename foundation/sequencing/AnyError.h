#pragma once

#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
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

template <typename E> std::string describeError(const E& error)
{
    if constexpr (HasDescriptionMember<E>) {
        return error.description();
    } else if constexpr (HasDescriptionFunction<E>) {
        return description(error);
    } else if constexpr (std::derived_from<E, std::exception>) {
        return error.what();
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

private:
    struct Base {
        virtual ~Base() = default;
        virtual std::string description() const = 0;
    };
    template <typename E> struct Holder final : Base {
        template <typename X>
        explicit Holder(X&& e)
            : error(std::forward<X>(e))
        {
        }
        std::string description() const override { return detail::describeError(error); }
        E error;
    };

    std::shared_ptr<const Base> holder_;
};

// How a task or step ended: success, or failure with an error.
class TaskOutcome {
public:
    // Success.
    TaskOutcome() = default;

    static TaskOutcome success() { return TaskOutcome(); }
    static TaskOutcome failure(AnyError error)
    {
        TaskOutcome outcome;
        outcome.error_.emplace(std::move(error));
        return outcome;
    }

    bool isSuccess() const { return !error_; }
    bool isFailure() const { return error_.has_value(); }
    // The error of a failure, else null.
    const AnyError* error() const { return error_ ? &*error_ : nullptr; }

private:
    std::optional<AnyError> error_;
};

} // namespace foundation
