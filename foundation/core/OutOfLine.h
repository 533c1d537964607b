#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace foundation {

// An optional value kept outside its owner: one pointer when absent, the value on the heap when
// present. For members that are nearly always absent in records made by the ten thousand, where a
// std::optional would hold room for the value in every record. Reads like std::optional (and
// converts to and from one); copies copy the value.
template <typename T> class OutOfLine {
public:
    using value_type = T;

    OutOfLine() = default;
    OutOfLine(std::nullopt_t) {}
    OutOfLine(const T& value)
        : value_(std::make_unique<T>(value))
    {
    }
    OutOfLine(T&& value)
        : value_(std::make_unique<T>(std::move(value)))
    {
    }
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T>
        && !std::is_same_v<std::remove_cvref_t<U>, OutOfLine> && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>
        && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) OutOfLine(U&& value)
        : value_(std::make_unique<T>(std::forward<U>(value)))
    {
    }
    OutOfLine(const std::optional<T>& value)
        : value_(value ? std::make_unique<T>(*value) : nullptr)
    {
    }
    OutOfLine(std::optional<T>&& value)
        : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr)
    {
    }
    OutOfLine(const OutOfLine& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr)
    {
    }
    OutOfLine(OutOfLine&&) noexcept = default;
    ~OutOfLine() = default;

    OutOfLine& operator=(const OutOfLine& other)
    {
        if (this != &other)
            assign(other.value_.get());
        return *this;
    }
    OutOfLine& operator=(OutOfLine&&) noexcept = default;
    OutOfLine& operator=(std::nullopt_t)
    {
        value_.reset();
        return *this;
    }
    OutOfLine& operator=(const T& value)
    {
        assign(&value);
        return *this;
    }
    OutOfLine& operator=(T&& value)
    {
        if (value_)
            *value_ = std::move(value);
        else
            value_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    // From anything the value is made from (a text from a literal, say).
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T>
        && !std::is_same_v<std::remove_cvref_t<U>, OutOfLine> && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>
        && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) OutOfLine&
    operator=(U&& value)
    {
        return *this = T(std::forward<U>(value));
    }
    OutOfLine& operator=(const std::optional<T>& value)
    {
        assign(value ? &*value : nullptr);
        return *this;
    }
    OutOfLine& operator=(std::optional<T>&& value)
    {
        if (value)
            return *this = std::move(*value);
        value_.reset();
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    T& value()
    {
        if (!value_)
            throw std::bad_optional_access();
        return *value_;
    }
    const T& value() const
    {
        if (!value_)
            throw std::bad_optional_access();
        return *value_;
    }
    template <typename U> T value_or(U&& fallback) const
    {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() { value_.reset(); }
    template <typename... Arguments> T& emplace(Arguments&&... arguments)
    {
        value_ = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        return *value_;
    }

    // A std::optional holding a copy.
    std::optional<T> optional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
    operator std::optional<T>() const { return optional(); }

    friend bool operator==(const OutOfLine& left, const OutOfLine& right)
    {
        return left.has_value() == right.has_value() && (!left.has_value() || *left == *right);
    }
    friend bool operator==(const OutOfLine& left, std::nullopt_t) { return !left.has_value(); }
    friend bool operator==(const OutOfLine& left, const std::optional<T>& right)
    {
        return left.has_value() == right.has_value() && (!left.has_value() || *left == *right);
    }
    template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, OutOfLine> && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>
        && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) friend bool
    operator==(const OutOfLine& left, const U& right)
    {
        return left.has_value() && *left == right;
    }

private:
    void assign(const T* value)
    {
        if (!value)
            value_.reset();
        else if (value_)
            *value_ = *value;
        else
            value_ = std::make_unique<T>(*value);
    }

    std::unique_ptr<T> value_;
};

} // namespace foundation

template <typename T> struct std::hash<foundation::OutOfLine<T>> {
    std::size_t operator()(const foundation::OutOfLine<T>& value) const
    {
        return value ? std::hash<T>{}(*value) : 0;
    }
};
