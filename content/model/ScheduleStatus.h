#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::core {

// Where a scheduled deployment of content stands. Listed live, scheduled, cancelled, but ordered
// by sort rank: scheduled < live < cancelled (the enumerators' values are those ranks too, so the
// built-in comparisons agree with the operators below).
enum class ScheduleStatus { live = 1, scheduled = 0, cancelled = 2 };
constexpr auto rawValues(ScheduleStatus)
{
    return foundation::rawValueTable<ScheduleStatus>({{ScheduleStatus::live, "LIVE"},
        {ScheduleStatus::scheduled, "SCHEDULED"}, {ScheduleStatus::cancelled, "CANCELLED"}});
}

constexpr int sortRank(ScheduleStatus status)
{
    switch (status) {
    case ScheduleStatus::scheduled:
        return 0;
    case ScheduleStatus::live:
        return 1;
    case ScheduleStatus::cancelled:
        return 2;
    }
    return 2;
}

constexpr bool operator<(ScheduleStatus a, ScheduleStatus b)
{
    return sortRank(a) < sortRank(b);
}
constexpr bool operator<=(ScheduleStatus a, ScheduleStatus b)
{
    return sortRank(a) <= sortRank(b);
}
constexpr bool operator>(ScheduleStatus a, ScheduleStatus b)
{
    return sortRank(a) > sortRank(b);
}
constexpr bool operator>=(ScheduleStatus a, ScheduleStatus b)
{
    return sortRank(a) >= sortRank(b);
}

// The raw value.
constexpr std::string_view debugDescription(ScheduleStatus status)
{
    return foundation::rawValue(status);
}

} // namespace vitrane::core
