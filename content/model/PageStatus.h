#pragma once

#include <string>

#include "foundation/coding/RawValues.h"

namespace vitrane::core {

// Where a page stands in the editorial flow.
enum class PageStatus { local, draft, complete, deleted };
constexpr auto rawValues(PageStatus)
{
    return foundation::rawValueTable<PageStatus>({{PageStatus::local, "LOCAL"}, {PageStatus::draft, "DRAFT"},
        {PageStatus::complete, "COMPLETE"}, {PageStatus::deleted, "DELETED"}});
}

// "Submitted" for complete; otherwise the raw value with only its first letter in upper case, in
// the user's locale ("Draft").
std::string displayName(PageStatus status);

} // namespace vitrane::core
