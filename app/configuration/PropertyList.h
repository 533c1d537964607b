#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vitrane::app {

// A property-list date: seconds and microseconds since 1 January 2001 (UTC), the seconds
// rounded down and the microseconds (0 to 999999) after them.
struct PropertyListDate {
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
    bool operator==(const PropertyListDate&) const = default;
};

// One value of a property list, as read from an XML or binary list. A null never occurs in a
// list; it stands for JSON's null in a fetched configuration until null removal drops it.
class PropertyListValue {
public:
    using Null = std::monostate;
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PropertyListValue>;
    using Dictionary = std::map<std::string, PropertyListValue>;
    using Storage
        = std::variant<Null, bool, std::int64_t, double, std::string, Data, PropertyListDate, Array, Dictionary>;

    PropertyListValue() = default;
    PropertyListValue(Null) { }
    PropertyListValue(bool value)
        : storage_(value)
    {
    }
    PropertyListValue(std::int64_t value)
        : storage_(value)
    {
    }
    PropertyListValue(int value)
        : storage_(std::int64_t(value))
    {
    }
    PropertyListValue(double value)
        : storage_(value)
    {
    }
    PropertyListValue(std::string value)
        : storage_(std::move(value))
    {
    }
    PropertyListValue(const char* value)
        : storage_(std::string(value))
    {
    }
    PropertyListValue(Data value)
        : storage_(std::move(value))
    {
    }
    PropertyListValue(PropertyListDate value)
        : storage_(value)
    {
    }
    PropertyListValue(Array value)
        : storage_(std::move(value))
    {
    }
    PropertyListValue(Dictionary value)
        : storage_(std::move(value))
    {
    }

    const Storage& storage() const { return storage_; }
    template <typename T> const T* get() const { return std::get_if<T>(&storage_); }
    template <typename T> bool is() const { return std::holds_alternative<T>(storage_); }
    bool isNull() const { return is<Null>(); }

    // Reals compare by value, with any NaN equal to any NaN (so a list reads back equal).
    friend bool operator==(const PropertyListValue& a, const PropertyListValue& b);

private:
    Storage storage_;
};

// Reads a property list in the XML or the binary format; nothing when the bytes are neither, or
// when a text or key holds a NUL or is no UTF-8.
// Integers are kept as signed 64-bit values (an unsigned one above the signed range keeps its bits).
std::optional<PropertyListValue> readPropertyList(std::span<const std::uint8_t> bytes);
std::optional<PropertyListValue> readPropertyList(std::string_view bytes);

// The list in the binary or XML format; nothing when the value holds a null anywhere, or a text
// or key that holds a NUL or is no UTF-8.
std::optional<std::string> binaryPropertyList(const PropertyListValue& value);
std::optional<std::string> xmlPropertyList(const PropertyListValue& value);

} // namespace vitrane::app
