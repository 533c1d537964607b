#include "content/components/ComponentError.h"

#include "content/components/Component.h"

namespace vitrane::core {

ComponentError ComponentError::conflictingChanges(ComponentConflict conflict)
{
    ComponentError error(Kind::conflictingChanges);
    error.conflict_ = std::move(conflict);
    return error;
}

std::string ComponentError::errorDescription() const
{
    switch (kind_) {
    case Kind::conflictingChanges: {
        const auto& component = conflict_ ? conflict_->localComponent : nullptr;
        const std::string name = component ? component->settings->name() : std::string();
        return "The component \"" + name + "\" has changed on the server";
    }
    case Kind::unsupportedVersion:
        return "This version of Vitrane Builder is too old. Update to a newer version.";
    case Kind::cantDecodeServerData:
        return "The data from the server can not be decoded";
    case Kind::cantDecodeInternalProperties:
        return "The component's data can not be decoded";
    case Kind::cantDecodeProperties:
        return "The component's settings can not be decoded";
    case Kind::inconsistentData:
        return "The component data is invalid";
    }
    return {};
}

} // namespace vitrane::core
