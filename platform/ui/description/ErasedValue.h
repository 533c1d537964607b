#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

// How a value prints in a description: its description() when it has one,
// numbers and texts as such, "<TypeName>" otherwise.
template <typename T> std::string describeValue(const T& value)
{
    if constexpr (requires { value.description(); }) {
        return value.description();
    } else if constexpr (requires {
                             bool(value);
                             value->name();
                         }) {
        return value ? std::string(value->name()) : "nil";
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (requires { toString(value); }) {
            return toString(value);
        } else {
            return std::to_string(static_cast<long long>(value));
        }
    } else if constexpr (std::is_arithmetic_v<T>) {
        return formatNumber(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        std::string text = "\"";
        text += std::string_view(value);
        text += '"';
        return text;
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                         }) {
        return value.has_value() ? describeValue(*value) : "nil";
    } else if constexpr (requires {
                             value.begin();
                             value.end();
                         }) {
        std::string out = "[";
        bool first = true;
        for (const auto& item : value) {
            out += (first ? "" : ", ") + describeValue(item);
            first = false;
        }
        return out + "]";
    } else {
        return std::string("<") + typeid(T).name() + ">";
    }
}

// A value of any type that can be compared and printed: the payload of
// environment and preference entries.
class ErasedValue {
public:
    ErasedValue() = default;

    template <typename T> static ErasedValue make(T value)
    {
        ErasedValue erased;
        erased.value_ = std::make_shared<const T>(std::move(value));
        erased.type_ = &typeid(T);
        erased.equals_ = [](const void* a, const void* b) {
            if constexpr (std::equality_comparable<T>) {
                return *static_cast<const T*>(a) == *static_cast<const T*>(b);
            } else {
                return a == b;
            }
        };
        erased.describe_ = [](const void* v) { return describeValue(*static_cast<const T*>(v)); };
        return erased;
    }

    bool hasValue() const { return value_ != nullptr; }
    template <typename T> const T* get() const
    {
        return value_ && *type_ == typeid(T) ? static_cast<const T*>(value_.get()) : nullptr;
    }

    friend bool operator==(const ErasedValue& a, const ErasedValue& b)
    {
        if (a.value_ == b.value_) {
            return true;
        }
        if (!a.value_ || !b.value_ || *a.type_ != *b.type_) {
            return false;
        }
        return a.equals_(a.value_.get(), b.value_.get());
    }
    std::string description() const { return value_ ? describe_(value_.get()) : "nil"; }

private:
    std::shared_ptr<const void> value_;
    const std::type_info* type_ = nullptr;
    bool (*equals_)(const void*, const void*) = nullptr;
    std::string (*describe_)(const void*) = nullptr;
};

// The identity and printed name of an environment or preference key type.
struct KeyInfo {
    const void* id = nullptr;
    const char* name = "";

    friend bool operator==(const KeyInfo& a, const KeyInfo& b) { return a.id == b.id; }
};

namespace detail {
template <typename Key> struct KeyTag {
    static constexpr char tag = 0;
};
} // namespace detail

// An environment key: `using Value = ...; static constexpr const char* name = "...";
// static Value defaultValue();`. A preference key adds
// `static void reduce(Value& value, Value next);` which folds the value of a later
// sibling into the accumulated one.
template <typename Key> KeyInfo keyInfo()
{
    return {&detail::KeyTag<Key>::tag, Key::name};
}

// The type-erased operations of a preference key.
struct PreferenceOps {
    KeyInfo key;
    ErasedValue (*defaultValue)() = nullptr;
    ErasedValue (*reduce)(const ErasedValue& accumulated, const ErasedValue& next) = nullptr;

    template <typename Key> static PreferenceOps of()
    {
        PreferenceOps ops;
        ops.key = keyInfo<Key>();
        ops.defaultValue = [] { return ErasedValue::make<typename Key::Value>(Key::defaultValue()); };
        ops.reduce = [](const ErasedValue& accumulated, const ErasedValue& next) {
            using V = typename Key::Value;
            V value = accumulated.get<V>() ? *accumulated.get<V>() : Key::defaultValue();
            Key::reduce(value, next.get<V>() ? *next.get<V>() : Key::defaultValue());
            return ErasedValue::make<V>(std::move(value));
        };
        return ops;
    }
};

} // namespace platform::ui
