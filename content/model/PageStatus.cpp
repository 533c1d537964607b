#include "content/model/PageStatus.h"

#include "content/model/ComponentStatus.h"

namespace vitrane::core {

std::string displayName(PageStatus status)
{
    // The two workflows share their cases and texts.
    return displayName(static_cast<ComponentStatus>(status));
}

} // namespace vitrane::core
