#include "platform/ui/runtime/EnvironmentValues.h"

namespace platform::ui {

EnvironmentValues EnvironmentValues::with(KeyInfo key, ErasedValue value) const
{
    EnvironmentValues out;
    out.head_ = std::make_shared<const Entry>(Entry{key, std::move(value), head_});
    return out;
}

const ErasedValue* EnvironmentValues::find(const void* keyId) const
{
    for (const Entry* e = head_.get(); e; e = e->next.get()) {
        if (e->key.id == keyId) {
            return &e->value;
        }
    }
    return nullptr;
}

std::string EnvironmentValues::description() const
{
    std::string out;
    for (const Entry* e = head_.get(); e; e = e->next.get()) {
        out += std::string(e->key.name) + ": " + e->value.description() + "\n";
    }
    return out;
}

} // namespace platform::ui
