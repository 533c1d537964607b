#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>
#include <tsl/ordered_map.h>

#include "foundation/core/Result.h"

namespace foundation {

// Raised when a typed value has no JSON form (a number JSON cannot represent).
enum class JSONSerializationError { notSerializable };

using JSONObjectResult = Result<boost::json::value, JSONSerializationError>;

// A type is JSON-serializable when jsonObject(value) gives its generic JSON value.
// The basic types, optionals, lists, text-keyed maps, JSONArray and JSONDictionary adopt it;
// other types adopt it with a member jsonObject() or a free one in their own namespace.
JSONObjectResult jsonObject(bool value);
JSONObjectResult jsonObject(double value);
JSONObjectResult jsonObject(std::string_view value);
inline JSONObjectResult jsonObject(const char* value)
{
    return jsonObject(std::string_view(value));
}
inline JSONObjectResult jsonObject(const std::string& value)
{
    return jsonObject(std::string_view(value));
}
inline JSONObjectResult jsonObject(float value)
{
    return jsonObject(static_cast<double>(value));
}

template <std::integral T>
requires(!std::same_as<T, bool>) JSONObjectResult jsonObject(T value)
{
    if constexpr (std::is_signed_v<T>)
        return JSONObjectResult::success(boost::json::value(static_cast<std::int64_t>(value)));
    else
        return JSONObjectResult::success(boost::json::value(static_cast<std::uint64_t>(value)));
}

template <typename T> JSONObjectResult jsonObject(const std::optional<T>& value);
template <typename T> JSONObjectResult jsonObject(const std::vector<T>& values);
template <typename V> JSONObjectResult jsonObject(const std::map<std::string, V>& map);
template <typename V> JSONObjectResult jsonObject(const std::unordered_map<std::string, V>& map);
template <typename V> JSONObjectResult jsonObject(const tsl::ordered_map<std::string, V>& map);

// Adopted either through a free jsonObject(value) or a member value.jsonObject().
template <typename T>
concept JSONSerializable = requires(const T& value)
{
    {
        jsonObject(value)
        } -> std::same_as<JSONObjectResult>;
}
|| requires(const T& value)
{
    {
        value.jsonObject()
        } -> std::same_as<JSONObjectResult>;
};

namespace detail {
template <typename T> JSONObjectResult toJSONObject(const T& value)
{
    if constexpr (requires { value.jsonObject(); })
        return value.jsonObject();
    else
        return jsonObject(value);
}
} // namespace detail

// Absent gives JSON null.
template <typename T> JSONObjectResult jsonObject(const std::optional<T>& value)
{
    if (!value)
        return JSONObjectResult::success(boost::json::value(nullptr));
    return detail::toJSONObject(*value);
}

template <typename T> JSONObjectResult jsonObject(const std::vector<T>& values)
{
    boost::json::array array;
    array.reserve(values.size());
    for (const auto& element : values) {
        auto result = detail::toJSONObject(element);
        if (result.isFailure())
            return result;
        array.push_back(std::move(result).value());
    }
    return JSONObjectResult::success(std::move(array));
}

namespace detail {
template <typename Map> JSONObjectResult textKeyedMapObject(const Map& map)
{
    boost::json::object object;
    for (const auto& [key, element] : map) {
        auto result = toJSONObject(element);
        if (result.isFailure())
            return result;
        object.insert_or_assign(std::string_view(key), std::move(result).value());
    }
    return JSONObjectResult::success(std::move(object));
}
} // namespace detail

template <typename V> JSONObjectResult jsonObject(const std::map<std::string, V>& map)
{
    return detail::textKeyedMapObject(map);
}
template <typename V> JSONObjectResult jsonObject(const std::unordered_map<std::string, V>& map)
{
    return detail::textKeyedMapObject(map);
}
template <typename V> JSONObjectResult jsonObject(const tsl::ordered_map<std::string, V>& map)
{
    return detail::textKeyedMapObject(map);
}

// Holds a value of any JSON-serializable type, so lists and maps can mix them.
class AnyJSONSerializable {
public:
    template <typename T>
    requires(!std::same_as<std::decay_t<T>, AnyJSONSerializable> && JSONSerializable<std::decay_t<T>>)
        AnyJSONSerializable(T&& value)
        : value_(std::make_shared<Model<std::decay_t<T>>>(std::forward<T>(value)))
    {
    }
    AnyJSONSerializable(const char* text)
        : AnyJSONSerializable(std::string(text))
    {
    }

    JSONObjectResult jsonObject() const { return value_->jsonObject(); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual JSONObjectResult jsonObject() const = 0;
    };
    template <typename T> struct Model final : Concept {
        template <typename U>
        explicit Model(U&& value)
            : value(std::forward<U>(value))
        {
        }
        JSONObjectResult jsonObject() const override { return detail::toJSONObject(value); }
        T value;
    };
    std::shared_ptr<const Concept> value_;
};

// A list of serializable values of any types, written as a list literal.
struct JSONArray {
    JSONArray() = default;
    JSONArray(std::initializer_list<AnyJSONSerializable> elements)
        : array(elements)
    {
    }
    JSONObjectResult jsonObject() const;
    std::vector<AnyJSONSerializable> array;
};

// Text-keyed serializable values of any types, written as a key-value literal; a key given
// twice keeps the later value.
struct JSONDictionary {
    JSONDictionary() = default;
    JSONDictionary(std::initializer_list<std::pair<std::string, AnyJSONSerializable>> members)
    {
        for (const auto& [key, value] : members)
            dictionary.insert_or_assign(key, value);
    }
    JSONObjectResult jsonObject() const;
    tsl::ordered_map<std::string, AnyJSONSerializable> dictionary;
};

using JSONDataResult = Result<std::string, JSONSerializationError>;

// The two shapes of a JSON document.
class JSONRoot {
public:
    static JSONRoot array(JSONArray value) { return JSONRoot(std::move(value)); }
    static JSONRoot dictionary(JSONDictionary value) { return JSONRoot(std::move(value)); }

    const std::variant<JSONArray, JSONDictionary>& payload() const { return payload_; }

    // Compact JSON text of the document.
    JSONDataResult jsonData() const;

private:
    explicit JSONRoot(std::variant<JSONArray, JSONDictionary> payload)
        : payload_(std::move(payload))
    {
    }
    std::variant<JSONArray, JSONDictionary> payload_;
};

namespace detail {
JSONDataResult writeCompact(JSONObjectResult object);

template <typename Key> std::string keyDescription(const Key& key)
{
    if constexpr (std::is_convertible_v<const Key&, std::string_view>)
        return std::string(std::string_view(key));
    else if constexpr (std::is_arithmetic_v<Key>)
        return std::to_string(key);
    else {
        std::ostringstream stream;
        stream << key;
        return stream.str();
    }
}
} // namespace detail

// Compact JSON text of a list of serializable values.
template <JSONSerializable T> JSONDataResult jsonData(const std::vector<T>& values)
{
    return detail::writeCompact(jsonObject(values));
}

// Compact JSON text of a map of serializable values; keys are written as their textual
// description, and two keys with the same description keep the one met later.
template <typename Map>
requires requires
{
    typename Map::mapped_type;
} && JSONSerializable<typename Map::mapped_type> JSONDataResult jsonData(const Map& map)
{
    boost::json::object object;
    for (const auto& [key, element] : map) {
        auto result = detail::toJSONObject(element);
        if (result.isFailure())
            return JSONDataResult::failure(result.error());
        object.insert_or_assign(detail::keyDescription(key), std::move(result).value());
    }
    return detail::writeCompact(JSONObjectResult::success(std::move(object)));
}

} // namespace foundation
