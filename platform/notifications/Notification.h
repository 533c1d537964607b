#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

namespace platform {

// The object a notification is about. Observers may ask for notifications of
// one object only; objects are then compared by identity (the same instance),
// never by value. It either shares ownership of the object or, for an object
// whose owner outlives every delivery, only points at it.
class AnyObject {
public:
    AnyObject() = default;
    template <typename T>
    AnyObject(std::shared_ptr<T> object) // NOLINT: a shared object is an object
        : owner_(object)
        , pointer_(object.get())
        , type_(object ? &typeid(T) : nullptr)
    {
    }

    // Wraps a value in a new shared instance (its own identity).
    template <typename T> static AnyObject value(T value)
    {
        return AnyObject(std::make_shared<const T>(std::move(value)));
    }
    template <typename T> static AnyObject unowned(const T* object)
    {
        AnyObject any;
        any.pointer_ = object;
        any.type_ = object ? &typeid(T) : nullptr;
        return any;
    }

    // The object when it was stored as exactly this type; null otherwise.
    template <typename T> const T* get() const
    {
        return type_ && *type_ == typeid(T) ? static_cast<const T*>(pointer_) : nullptr;
    }

    const void* identity() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    bool operator==(const AnyObject& other) const { return pointer_ == other.pointer_; }

private:
    std::shared_ptr<const void> owner_;
    const void* pointer_ = nullptr;
    const std::type_info* type_ = nullptr;
};

// The user information of a notification: values of any type by text key.
// std::any keeps posters free to send their own types; readers ask for the
// type they expect and get nothing when it is another.
using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    AnyObject object;
    UserInfo userInfo;

    // The value under the key when it holds exactly this type.
    template <typename T> const T* value(const std::string& key) const
    {
        auto found = userInfo.find(key);
        return found == userInfo.end() ? nullptr : std::any_cast<T>(&found->second);
    }
    // Any integral value (int, long, unsigned, ...) that fits in 64 signed bits.
    std::optional<std::int64_t> integer(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
};

} // namespace platform
