#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "foundation/coding/Decoder.h"
#include "foundation/coding/Encoder.h"
#include "foundation/coding/RawValues.h"
#include "foundation/core/OutOfLine.h"

namespace foundation::coding {

// How values of a type are read from and written to JSON. Every coder has
//
//     static bool decode(const boost::json::value& json, T& out, Decoder& decoder);
//     static bool encode(const T& value, boost::json::value& out, Encoder& encoder);
//
// decode() fills `out` (a default value) or records an error in the decoder and returns false;
// encode() replaces `out` (a null bound to the encoder's storage) with the JSON form.
// A type without a coder does not compile. Records get theirs from their coding table
// (RecordCoding.h); enumerations from their raw-value table; other types specialise Coder<T>.
template <typename T> struct Coder;

template <typename T>
concept Codable = requires(const boost::json::value& json, T& out, const T& value, boost::json::value& written,
    Decoder& decoder, Encoder& encoder)
{
    {
        Coder<T>::decode(json, out, decoder)
        } -> std::same_as<bool>;
    {
        Coder<T>::encode(value, written, encoder)
        } -> std::same_as<bool>;
};

namespace detail {
inline std::string_view view(boost::json::string_view text)
{
    return {text.data(), text.size()};
}
inline boost::json::string_view jsonView(std::string_view text)
{
    return {text.data(), text.size()};
}

// Values kept as JSON: readable when every number is finite (a number too large for a double
// reads as an infinity) and writable when it is also nested no deeper than the writer allows.
// Checked before a value is copied: the copy recurses as deep as the value nests.
bool readableValue(const boost::json::value& json, Decoder& decoder);
bool writableValue(const boost::json::value& json, Encoder& encoder);
bool writableValue(const boost::json::object& json, Encoder& encoder);
bool writableValue(const boost::json::array& json, Encoder& encoder);
bool nonFiniteNumber(Decoder& decoder);

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};
template <typename T> struct IsOptional<OutOfLine<T>> : std::true_type {
};
} // namespace detail

// ---- scalars

template <> struct Coder<bool> {
    static bool decode(const boost::json::value& json, bool& out, Decoder& decoder)
    {
        if (const auto* value = json.if_bool()) {
            out = *value;
            return true;
        }
        return decoder.typeMismatch("a Boolean", json);
    }
    static bool encode(bool value, boost::json::value& out, Encoder&)
    {
        out.emplace_bool() = value;
        return true;
    }
};

namespace detail {
bool integerOutOfRange(const boost::json::value& json, Decoder& decoder);

template <typename I> bool decodeInteger(const boost::json::value& json, I& out, Decoder& decoder)
{
    using Limits = std::numeric_limits<I>;
    switch (json.kind()) {
    case boost::json::kind::int64: {
        const auto value = json.get_int64();
        if constexpr (std::is_signed_v<I>) {
            if (value < static_cast<std::int64_t>(Limits::min()) || value > static_cast<std::int64_t>(Limits::max()))
                return integerOutOfRange(json, decoder);
        } else {
            if (value < 0 || static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max()))
                return integerOutOfRange(json, decoder);
        }
        out = static_cast<I>(value);
        return true;
    }
    case boost::json::kind::uint64: {
        const auto value = json.get_uint64();
        if (value > static_cast<std::uint64_t>(Limits::max()))
            return integerOutOfRange(json, decoder);
        out = static_cast<I>(value);
        return true;
    }
    case boost::json::kind::double_: {
        // A whole number written with a fraction or an exponent ("3.0", "1e3") is still an integer.
        // An integer beyond 64 bits reads as a double too; -2^63 as a double may be the
        // rounding of a smaller one ("-9223372036854775809"), so that edge is refused.
        const auto value = json.get_double();
        constexpr bool edgeIsExact = sizeof(I) < sizeof(std::int64_t) || !std::is_signed_v<I>;
        if (value != std::trunc(value) || value < static_cast<double>(Limits::min())
            || (!edgeIsExact && value == static_cast<double>(Limits::min()))
            || value >= static_cast<double>(Limits::max()) + 1.0)
            return integerOutOfRange(json, decoder);
        out = static_cast<I>(value);
        return true;
    }
    default:
        return decoder.typeMismatch("an integer", json);
    }
}
} // namespace detail

template <typename I>
requires(std::integral<I> && !std::same_as<I, bool>) struct Coder<I> {
    static bool decode(const boost::json::value& json, I& out, Decoder& decoder)
    {
        return detail::decodeInteger(json, out, decoder);
    }
    static bool encode(I value, boost::json::value& out, Encoder&)
    {
        if constexpr (std::is_signed_v<I>)
            out.emplace_int64() = value;
        else
            out.emplace_uint64() = value;
        return true;
    }
};

template <std::floating_point F> struct Coder<F> {
    static bool decode(const boost::json::value& json, F& out, Decoder& decoder)
    {
        double value = 0;
        switch (json.kind()) {
        case boost::json::kind::double_:
            value = json.get_double();
            break;
        case boost::json::kind::int64:
            value = static_cast<double>(json.get_int64());
            break;
        case boost::json::kind::uint64:
            value = static_cast<double>(json.get_uint64());
            break;
        default:
            return decoder.typeMismatch("a number", json);
        }
        // What could not be written back is not read either.
        if (!std::isfinite(value))
            return detail::nonFiniteNumber(decoder);
        if constexpr (sizeof(F) < sizeof(double)) {
            if (std::fabs(value) > static_cast<double>(std::numeric_limits<F>::max()))
                return detail::integerOutOfRange(json, decoder);
        }
        out = static_cast<F>(value);
        return true;
    }
    // JSON has no form for NaN or the infinities: they fail the write.
    static bool encode(F value, boost::json::value& out, Encoder& encoder)
    {
        if (!std::isfinite(value))
            return encoder.nonFiniteNumber(static_cast<double>(value));
        out.emplace_double() = static_cast<double>(value);
        return true;
    }
};

template <> struct Coder<std::string> {
    static bool decode(const boost::json::value& json, std::string& out, Decoder& decoder)
    {
        if (const auto* text = json.if_string()) {
            out.assign(text->data(), text->size());
            return true;
        }
        return decoder.typeMismatch("a string", json);
    }
    static bool encode(const std::string& value, boost::json::value& out, Encoder&)
    {
        out.emplace_string().assign(detail::jsonView(value));
        return true;
    }
};

// Any JSON, kept as it is.
template <> struct Coder<boost::json::value> {
    static bool decode(const boost::json::value& json, boost::json::value& out, Decoder& decoder)
    {
        if (!detail::readableValue(json, decoder))
            return false;
        out = json;
        return true;
    }
    static bool encode(const boost::json::value& value, boost::json::value& out, Encoder& encoder)
    {
        if (!detail::writableValue(value, encoder))
            return false;
        out = value;
        return true;
    }
};

template <> struct Coder<boost::json::object> {
    static bool decode(const boost::json::value& json, boost::json::object& out, Decoder& decoder)
    {
        const auto* object = json.if_object();
        if (!object)
            return decoder.typeMismatch("an object", json);
        if (!detail::readableValue(json, decoder))
            return false;
        out = *object;
        return true;
    }
    static bool encode(const boost::json::object& value, boost::json::value& out, Encoder& encoder)
    {
        if (!detail::writableValue(value, encoder))
            return false;
        out.emplace_object() = value;
        return true;
    }
};

template <> struct Coder<boost::json::array> {
    static bool decode(const boost::json::value& json, boost::json::array& out, Decoder& decoder)
    {
        const auto* array = json.if_array();
        if (!array)
            return decoder.typeMismatch("a list", json);
        if (!detail::readableValue(json, decoder))
            return false;
        out = *array;
        return true;
    }
    static bool encode(const boost::json::array& value, boost::json::value& out, Encoder& encoder)
    {
        if (!detail::writableValue(value, encoder))
            return false;
        out.emplace_array() = value;
        return true;
    }
};

// ---- enumerations

namespace detail {
bool unknownRawValue(const boost::json::value& json, Decoder& decoder);
bool invalidOneOfKeyCount(Decoder& decoder);
} // namespace detail

// By raw value: a JSON string (or integer) that must equal one of the table's raw values exactly.
template <RawRepresentable E>
requires(!OneOfRepresentable<E>) struct Coder<E> {
    using Raw = typename decltype(rawValues(E{}))::RawValue;

    static bool decode(const boost::json::value& json, E& out, Decoder& decoder)
    {
        if constexpr (std::is_same_v<Raw, std::string_view>) {
            const auto* text = json.if_string();
            if (!text)
                return decoder.typeMismatch("a string", json);
            if (auto value = fromRawValue<E>(detail::view(*text))) {
                out = *value;
                return true;
            }
        } else {
            std::int64_t raw = 0;
            if (!detail::decodeInteger(json, raw, decoder))
                return false;
            if (auto value = foundation::detail::rawValueTableOf<E>.value(raw)) {
                out = *value;
                return true;
            }
        }
        return detail::unknownRawValue(json, decoder);
    }

    static bool encode(E value, boost::json::value& out, Encoder& encoder)
    {
        const auto* raw = foundation::detail::rawValueTableOf<E>.raw(value);
        if (!raw)
            return encoder.invalidValue("The value has no raw value.");
        if constexpr (std::is_same_v<Raw, std::string_view>)
            out.emplace_string().assign(detail::jsonView(*raw));
        else
            out.emplace_int64() = *raw;
        return true;
    }
};

// As a one-of object: exactly one of the object's keys names a case ({"vertical": {}}); other keys
// are ignored; the value under the case key must be an object, whose content is not read.
template <OneOfRepresentable E> struct Coder<E> {
    static bool decode(const boost::json::value& json, E& out, Decoder& decoder)
    {
        constexpr auto table = oneOfKeys(E{});
        const auto* object = json.if_object();
        if (!object)
            return decoder.typeMismatch("an object", json);
        std::optional<E> found;
        const boost::json::value* payload = nullptr;
        std::string_view foundKey;
        int count = 0;
        for (const auto& member : *object) {
            if (auto value = table.value(detail::view(member.key()))) {
                ++count;
                found = value;
                payload = &member.value();
                foundKey = detail::view(member.key());
            }
        }
        if (count != 1)
            return detail::invalidOneOfKeyCount(decoder);
        if (!payload->is_object()) {
            decoder.typeMismatch("an object", *payload);
            return decoder.failedAt(foundKey);
        }
        out = *found;
        return true;
    }

    static bool encode(E value, boost::json::value& out, Encoder& encoder)
    {
        constexpr auto table = oneOfKeys(E{});
        const auto* key = table.raw(value);
        if (!key)
            return encoder.invalidValue("The value has no one-of key.");
        out.emplace_object().emplace(detail::jsonView(*key), boost::json::object(encoder.storage()));
        return true;
    }
};

// ---- one-of records: std::variant whose alternatives name their key with `static constexpr
// std::string_view oneOfKey`; written as {"key": <alternative>}.

template <typename... Alternatives>
requires(requires { Alternatives::oneOfKey; } && ...) struct Coder<std::variant<Alternatives...>> {
    using Variant = std::variant<Alternatives...>;

    static bool decode(const boost::json::value& json, Variant& out, Decoder& decoder)
    {
        const auto* object = json.if_object();
        if (!object)
            return decoder.typeMismatch("an object", json);
        const boost::json::key_value_pair* found = nullptr;
        std::size_t foundIndex = 0;
        int count = 0;
        for (const auto& member : *object) {
            const auto index = alternativeIndex(detail::view(member.key()));
            if (index < sizeof...(Alternatives)) {
                ++count;
                found = &member;
                foundIndex = index;
            }
        }
        if (count != 1)
            return detail::invalidOneOfKeyCount(decoder);
        if (!decodeAlternative(found->value(), foundIndex, out, decoder, std::index_sequence_for<Alternatives...>{}))
            return decoder.failedAt(detail::view(found->key()));
        return true;
    }

    static bool encode(const Variant& value, boost::json::value& out, Encoder& encoder)
    {
        Encoder::Nesting nesting(encoder);
        if (!nesting.allowed())
            return encoder.tooDeep();
        return std::visit(
            [&](const auto& alternative) {
                using A = std::decay_t<decltype(alternative)>;
                auto& object = out.emplace_object();
                auto& slot = object.emplace(detail::jsonView(A::oneOfKey), nullptr).first->value();
                if (!Coder<A>::encode(alternative, slot, encoder))
                    return encoder.failedAt(A::oneOfKey);
                return true;
            },
            value);
    }

private:
    static std::size_t alternativeIndex(std::string_view key)
    {
        constexpr std::string_view keys[] = {Alternatives::oneOfKey...};
        for (std::size_t i = 0; i < sizeof...(Alternatives); ++i) {
            if (keys[i] == key)
                return i;
        }
        return sizeof...(Alternatives);
    }

    template <std::size_t... I>
    static bool decodeAlternative(
        const boost::json::value& json, std::size_t index, Variant& out, Decoder& decoder, std::index_sequence<I...>)
    {
        bool ok = false;
        (void)((I == index ? (ok = decodeAt<I>(json, out, decoder), true) : false) || ...);
        return ok;
    }

    template <std::size_t I> static bool decodeAt(const boost::json::value& json, Variant& out, Decoder& decoder)
    {
        using A = std::variant_alternative_t<I, Variant>;
        A alternative{};
        if (!Coder<A>::decode(json, alternative, decoder))
            return false;
        out.template emplace<I>(std::move(alternative));
        return true;
    }
};

// ---- containers

namespace detail {
// An optional's reading and writing, in line (std::optional) or out of line (OutOfLine): null
// reads as absent, anything else as the value; absent is written as null (a field with the
// default write rule leaves the key out instead).
template <typename T, typename Holder> bool decodeOptional(const boost::json::value& json, Holder& out, Decoder& decoder)
{
    if (json.is_null()) {
        out.reset();
        return true;
    }
    T value{};
    if (!Coder<T>::decode(json, value, decoder))
        return false;
    out = std::move(value);
    return true;
}
template <typename T, typename Holder>
bool encodeOptional(const Holder& value, boost::json::value& out, Encoder& encoder)
{
    if (!value) {
        out.emplace_null();
        return true;
    }
    return Coder<T>::encode(*value, out, encoder);
}
} // namespace detail

template <typename T> struct Coder<std::optional<T>> {
    static bool decode(const boost::json::value& json, std::optional<T>& out, Decoder& decoder)
    {
        return detail::decodeOptional<T>(json, out, decoder);
    }
    static bool encode(const std::optional<T>& value, boost::json::value& out, Encoder& encoder)
    {
        return detail::encodeOptional<T>(value, out, encoder);
    }
};

template <typename T> struct Coder<OutOfLine<T>> {
    static bool decode(const boost::json::value& json, OutOfLine<T>& out, Decoder& decoder)
    {
        return detail::decodeOptional<T>(json, out, decoder);
    }
    static bool encode(const OutOfLine<T>& value, boost::json::value& out, Encoder& encoder)
    {
        return detail::encodeOptional<T>(value, out, encoder);
    }
};

namespace detail {
template <typename Container, typename Insert>
bool decodeList(const boost::json::value& json, Container& out, Decoder& decoder, Insert insert)
{
    using Element = typename Container::value_type;
    const auto* array = json.if_array();
    if (!array)
        return decoder.typeMismatch("a list", json);
    out.clear();
    // A long list of wrong elements must not reserve room for all of them
    // up front: reserve a bounded amount and let the list grow past it.
    if constexpr (requires { out.reserve(std::size_t{}); })
        out.reserve(std::min(array->size(), std::max<std::size_t>(16, 65536 / sizeof(Element))));
    for (std::size_t i = 0; i < array->size(); ++i) {
        Element element{};
        if (!Coder<Element>::decode((*array)[i], element, decoder))
            return decoder.failedAt(i);
        insert(out, std::move(element));
    }
    return true;
}

template <typename Container> bool encodeList(const Container& values, boost::json::value& out, Encoder& encoder)
{
    using Element = typename Container::value_type;
    Encoder::Nesting nesting(encoder);
    if (!nesting.allowed())
        return encoder.tooDeep();
    auto& array = out.emplace_array();
    array.reserve(values.size());
    std::size_t index = 0;
    for (const auto& element : values) {
        array.emplace_back(nullptr);
        if (!Coder<Element>::encode(element, array.back(), encoder))
            return encoder.failedAt(index);
        ++index;
    }
    return true;
}
} // namespace detail

// A JSON list; one element that fails fails the whole list.
template <typename T, typename Allocator> struct Coder<std::vector<T, Allocator>> {
    static bool decode(const boost::json::value& json, std::vector<T, Allocator>& out, Decoder& decoder)
    {
        return detail::decodeList(
            json, out, decoder, [](auto& list, T&& element) { list.push_back(std::move(element)); });
    }
    static bool encode(const std::vector<T, Allocator>& value, boost::json::value& out, Encoder& encoder)
    {
        return detail::encodeList(value, out, encoder);
    }
};

// A JSON list written in the set's order (ascending).
template <typename T, typename Compare, typename Allocator> struct Coder<std::set<T, Compare, Allocator>> {
    static bool decode(const boost::json::value& json, std::set<T, Compare, Allocator>& out, Decoder& decoder)
    {
        return detail::decodeList(json, out, decoder, [](auto& set, T&& element) { set.insert(std::move(element)); });
    }
    static bool encode(const std::set<T, Compare, Allocator>& value, boost::json::value& out, Encoder& encoder)
    {
        return detail::encodeList(value, out, encoder);
    }
};

namespace detail {
template <typename Map>
concept KeyedMap = requires(Map map, typename Map::key_type key, typename Map::mapped_type value)
{
    map.insert_or_assign(std::move(key), std::move(value));
    map.begin()->first;
};

bool badIntegerKey(std::string_view key, Decoder& decoder);
bool oddKeyValueList(Decoder& decoder);
} // namespace detail

// A map with text keys is a JSON object; with integer keys, an object whose keys are the decimal
// numbers; with any other keys (enumerations, records), a flat JSON list alternating key and value.
template <detail::KeyedMap Map>
requires(!std::same_as<Map, boost::json::object>) struct Coder<Map> {
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;

    static bool decode(const boost::json::value& json, Map& out, Decoder& decoder)
    {
        out.clear();
        if constexpr (std::is_same_v<Key, std::string> || std::is_integral_v<Key>) {
            const auto* object = json.if_object();
            if (!object)
                return decoder.typeMismatch("an object", json);
            for (const auto& member : *object) {
                const auto keyText = detail::view(member.key());
                Key key{};
                if constexpr (std::is_same_v<Key, std::string>) {
                    key.assign(keyText);
                } else {
                    const auto end = keyText.data() + keyText.size();
                    const auto parsed = std::from_chars(keyText.data(), end, key);
                    if (parsed.ec != std::errc{} || parsed.ptr != end)
                        return detail::badIntegerKey(keyText, decoder);
                }
                Value value{};
                if (!Coder<Value>::decode(member.value(), value, decoder))
                    return decoder.failedAt(keyText);
                out.insert_or_assign(std::move(key), std::move(value));
            }
            return true;
        } else {
            const auto* array = json.if_array();
            if (!array)
                return decoder.typeMismatch("a list", json);
            if (array->size() % 2 != 0)
                return detail::oddKeyValueList(decoder);
            for (std::size_t i = 0; i < array->size(); i += 2) {
                Key key{};
                if (!Coder<Key>::decode((*array)[i], key, decoder))
                    return decoder.failedAt(i);
                Value value{};
                if (!Coder<Value>::decode((*array)[i + 1], value, decoder))
                    return decoder.failedAt(i + 1);
                out.insert_or_assign(std::move(key), std::move(value));
            }
            return true;
        }
    }

    static bool encode(const Map& map, boost::json::value& out, Encoder& encoder)
    {
        Encoder::Nesting nesting(encoder);
        if (!nesting.allowed())
            return encoder.tooDeep();
        if constexpr (std::is_same_v<Key, std::string> || std::is_integral_v<Key>) {
            auto& object = out.emplace_object();
            object.reserve(map.size());
            for (const auto& [key, value] : map) {
                std::string keyText;
                if constexpr (std::is_same_v<Key, std::string>)
                    keyText = key;
                else
                    keyText = std::to_string(key);
                auto& slot = object.emplace(detail::jsonView(keyText), nullptr).first->value();
                if (!Coder<Value>::encode(value, slot, encoder))
                    return encoder.failedAt(keyText);
            }
            return true;
        } else {
            auto& array = out.emplace_array();
            array.reserve(map.size() * 2);
            std::size_t index = 0;
            for (const auto& [key, value] : map) {
                array.emplace_back(nullptr);
                if (!Coder<Key>::encode(key, array.back(), encoder))
                    return encoder.failedAt(index);
                array.emplace_back(nullptr);
                if (!Coder<Value>::encode(value, array.back(), encoder))
                    return encoder.failedAt(index + 1);
                index += 2;
            }
            return true;
        }
    }
};

// A shared object (a node of a tree) is coded as its value; the reader makes a new object.
template <typename T> struct Coder<std::shared_ptr<T>> {
    using Object = std::remove_const_t<T>;

    static bool decode(const boost::json::value& json, std::shared_ptr<T>& out, Decoder& decoder)
    {
        auto object = std::make_shared<Object>();
        if (!Coder<Object>::decode(json, *object, decoder))
            return false;
        out = std::move(object);
        return true;
    }
    static bool encode(const std::shared_ptr<T>& value, boost::json::value& out, Encoder& encoder)
    {
        if (!value) {
            out.emplace_null();
            return true;
        }
        return Coder<Object>::encode(*value, out, encoder);
    }
};

// ---- dates, in the form the options choose

bool decodeDate(const boost::json::value& json, std::chrono::system_clock::time_point& out, Decoder& decoder);
bool encodeDate(std::chrono::system_clock::time_point date, boost::json::value& out, Encoder& encoder);

template <typename Duration> struct Coder<std::chrono::time_point<std::chrono::system_clock, Duration>> {
    using Date = std::chrono::time_point<std::chrono::system_clock, Duration>;

    static bool decode(const boost::json::value& json, Date& out, Decoder& decoder)
    {
        std::chrono::system_clock::time_point date;
        if (!decodeDate(json, date, decoder))
            return false;
        out = std::chrono::time_point_cast<Duration>(date);
        return true;
    }
    static bool encode(const Date& value, boost::json::value& out, Encoder& encoder)
    {
        return encodeDate(std::chrono::time_point_cast<std::chrono::system_clock::duration>(value), out, encoder);
    }
};

// ---- types with a text form: declare, next to the type (found by argument-dependent lookup),
//     std::string toCodingString(const T&);  bool fromCodingString(std::string_view, T&);

template <typename T>
concept TextCodable = requires(const T& value, std::string_view text, T& out)
{
    {
        toCodingString(value)
        } -> std::convertible_to<std::string>;
    {
        fromCodingString(text, out)
        } -> std::same_as<bool>;
};

template <TextCodable T> struct Coder<T> {
    static bool decode(const boost::json::value& json, T& out, Decoder& decoder)
    {
        const auto* text = json.if_string();
        if (!text)
            return decoder.typeMismatch("a string", json);
        if (!fromCodingString(detail::view(*text), out))
            return detail::unknownRawValue(json, decoder);
        return true;
    }
    static bool encode(const T& value, boost::json::value& out, Encoder&)
    {
        const std::string text = toCodingString(value);
        out.emplace_string().assign(detail::jsonView(text));
        return true;
    }
};

// ---- field-level coders (chosen per field: lenient<Base64>("generalData", &Node::generalData))

// Bytes (std::string or std::vector<std::uint8_t>) as standard Base64 text with padding.
struct Base64 {
    static bool decodeBytes(const boost::json::value& json, std::string& out, Decoder& decoder);
    static void encodeBytes(std::string_view bytes, boost::json::value& out);

    template <typename Bytes> static bool decode(const boost::json::value& json, Bytes& out, Decoder& decoder)
    {
        if constexpr (std::is_same_v<Bytes, std::string>) {
            return decodeBytes(json, out, decoder);
        } else {
            std::string bytes;
            if (!decodeBytes(json, bytes, decoder))
                return false;
            out.assign(bytes.begin(), bytes.end());
            return true;
        }
    }
    template <typename Bytes> static bool encode(const Bytes& value, boost::json::value& out, Encoder&)
    {
        encodeBytes(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()), out);
        return true;
    }
};

} // namespace foundation::coding
