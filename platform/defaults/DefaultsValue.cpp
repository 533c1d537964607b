#include "platform/defaults/DefaultsValue.h"

namespace platform {

DefaultsValue::DefaultsValue(Array value)
    : storage_(std::make_shared<const Array>(std::move(value)))
{
}

DefaultsValue::DefaultsValue(Dictionary value)
    : storage_(std::make_shared<const Dictionary>(std::move(value)))
{
}

const DefaultsValue::Array* DefaultsValue::array() const
{
    const auto* shared = std::get_if<std::shared_ptr<const Array>>(&storage_);
    return shared ? shared->get() : nullptr;
}

const DefaultsValue::Dictionary* DefaultsValue::dictionary() const
{
    const auto* shared = std::get_if<std::shared_ptr<const Dictionary>>(&storage_);
    return shared ? shared->get() : nullptr;
}

bool DefaultsValue::operator==(const DefaultsValue& other) const
{
    if (kind() != other.kind()) {
        return false;
    }
    if (const auto* a = array()) {
        return *a == *other.array();
    }
    if (const auto* d = dictionary()) {
        return *d == *other.dictionary();
    }
    return storage_ == other.storage_;
}

} // namespace platform
