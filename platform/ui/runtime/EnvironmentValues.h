#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/ErasedValue.h"

namespace platform::ui {

// The values a view inherits from its ancestors: a persistent list, so handing a
// changed copy down costs one small allocation and unchanged subtrees share it.
class EnvironmentValues {
public:
    template <typename Key> typename Key::Value get() const
    {
        if (const ErasedValue* v = find(keyInfo<Key>().id)) {
            if (auto typed = v->get<typename Key::Value>()) {
                return *typed;
            }
        }
        return Key::defaultValue();
    }
    template <typename Key> EnvironmentValues with(typename Key::Value value) const
    {
        return with(keyInfo<Key>(), ErasedValue::make<typename Key::Value>(std::move(value)));
    }
    EnvironmentValues with(KeyInfo key, ErasedValue value) const;

    const ErasedValue* find(const void* keyId) const;
    // Whether both are the very same list (cheap; equal values in different lists compare unequal).
    bool isSame(const EnvironmentValues& other) const { return head_ == other.head_; }
    // The set keys and values, nearest first, one "name: value" per line.
    std::string description() const;

private:
    struct Entry {
        KeyInfo key;
        ErasedValue value;
        std::shared_ptr<const Entry> next;
    };
    std::shared_ptr<const Entry> head_;
};

} // namespace platform::ui
