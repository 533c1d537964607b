#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// Feeds the fields of a value, in declaration order, into one hash. Equal values hash alike:
// zero and negative zero feed the same, enumerations feed their raw value.
class Hasher {
public:
    void combine(std::size_t value) { state_ ^= value + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2); }

    void add(double value) { combine(std::hash<double>{}(value == 0 ? 0.0 : value)); }
    void add(bool value) { combine(value ? 1 : 2); }
    void add(std::int64_t value) { combine(std::hash<std::int64_t>{}(value)); }
    void add(std::string_view text) { combine(std::hash<std::string_view>{}(text)); }
    template <typename Clock, typename Duration> void add(std::chrono::time_point<Clock, Duration> time)
    {
        add(static_cast<std::int64_t>(time.time_since_epoch().count()));
    }
    template <foundation::RawRepresentable E> void add(E value) { add(foundation::rawValue(value)); }
    template <typename T> void add(const std::optional<T>& value)
    {
        add(value.has_value());
        if (value)
            add(*value);
    }
    template <typename T> void add(const std::vector<T>& values)
    {
        combine(values.size());
        for (const auto& value : values)
            add(value);
    }
    template <typename K, typename V, typename C> void add(const std::map<K, V, C>& values)
    {
        combine(values.size());
        for (const auto& [key, value] : values) {
            add(key);
            add(value);
        }
    }
    // Records with their own hashValue().
    template <typename T>
    requires requires(const T& value) { value.hashValue(); }
    void add(const T& value) { combine(value.hashValue()); }
    // Shared records hash their value.
    template <typename T>
    requires requires(const T& value) { value.hashValue(); }
    void add(const std::shared_ptr<T>& value)
    {
        add(value != nullptr);
        if (value)
            combine(value->hashValue());
    }
    // Identifiers and other values with a hash() of their own.
    template <typename T>
    requires requires(const T& value)
    {
        {
            value.hash()
            } -> std::convertible_to<std::size_t>;
    }
    void add(const T& value) { combine(value.hash()); }

    std::size_t finish() const { return state_; }

private:
    std::size_t state_ = 0;
};

// The hash of a record's fields, given in declaration order.
template <typename... Fields> std::size_t hashOf(const Fields&... fields)
{
    Hasher hasher;
    (hasher.add(fields), ...);
    return hasher.finish();
}

} // namespace vitrane::ui
