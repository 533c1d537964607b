#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// One value of the defaults store: a truth value, an integer, a real number,
// a text, bytes, a date, or an array or dictionary of such values. Arrays and
// dictionaries are shared and immutable, so copies are cheap.
class DefaultsValue {
public:
    using Data = std::vector<std::uint8_t>;
    using Date = std::chrono::system_clock::time_point;
    using Array = std::vector<DefaultsValue>;
    using Dictionary = std::map<std::string, DefaultsValue>;

    enum class Kind { boolean, integer, real, string, data, date, array, dictionary };

    DefaultsValue(bool value)
        : storage_(value)
    {
    }
    template <std::integral T>
    requires(!std::same_as<T, bool>) DefaultsValue(T value)
        : storage_(static_cast<std::int64_t>(value))
    {
    }
    DefaultsValue(double value)
        : storage_(value)
    {
    }
    DefaultsValue(std::string value)
        : storage_(std::move(value))
    {
    }
    DefaultsValue(const char* value)
        : storage_(std::string(value))
    {
    }
    DefaultsValue(Data value)
        : storage_(std::move(value))
    {
    }
    DefaultsValue(Date value)
        : storage_(value)
    {
    }
    DefaultsValue(Array value);
    DefaultsValue(Dictionary value);

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    // Each gives the value when it is of that kind, null otherwise.
    const bool* boolean() const { return std::get_if<bool>(&storage_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage_); }
    const double* real() const { return std::get_if<double>(&storage_); }
    const std::string* string() const { return std::get_if<std::string>(&storage_); }
    const Data* data() const { return std::get_if<Data>(&storage_); }
    const Date* date() const { return std::get_if<Date>(&storage_); }
    const Array* array() const;
    const Dictionary* dictionary() const;

    bool operator==(const DefaultsValue& other) const;

private:
    std::variant<bool, std::int64_t, double, std::string, Data, Date, std::shared_ptr<const Array>,
        std::shared_ptr<const Dictionary>>
        storage_;
};

} // namespace platform
