#pragma once

#include <string>

#include "foundation/coding/RawValues.h"

namespace vitrane::core {

// Where a component stands in the editorial flow.
enum class ComponentStatus { local, draft, complete, deleted };
constexpr auto rawValues(ComponentStatus)
{
    return foundation::rawValueTable<ComponentStatus>(
        {{ComponentStatus::local, "LOCAL"}, {ComponentStatus::draft, "DRAFT"}, {ComponentStatus::complete, "COMPLETE"},
            {ComponentStatus::deleted, "DELETED"}});
}

// "Submitted" for complete; otherwise the raw value with only its first letter in upper case, in
// the user's locale ("Draft").
std::string displayName(ComponentStatus status);

} // namespace vitrane::core
