#include "content/builder/ComponentError.h"

#include "content/components/Component.h"

namespace vitrane::core {

std::string ComponentError::errorDescription() const
{
    const auto& component = conflict() ? conflict()->localComponent : nullptr;
    return recordErrorDescription(kind(), "component", component ? component->settings->name() : std::string());
}

} // namespace vitrane::core
