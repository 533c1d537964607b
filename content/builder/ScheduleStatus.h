#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::core {

// Where a scheduled deployment of content stands.
enum class ScheduleStatus { live, scheduled, cancelled };
constexpr auto rawValues(ScheduleStatus)
{
    return foundation::rawValueTable<ScheduleStatus>({{ScheduleStatus::live, "LIVE"},
        {ScheduleStatus::scheduled, "SCHEDULED"}, {ScheduleStatus::cancelled, "CANCELLED"}});
}

} // namespace vitrane::core
