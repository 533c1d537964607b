#pragma once

#include <optional>
#include <string_view>

#include "foundation/coding/RawValues.h"
#include "platform/ui/graphics/Alignment.h"

namespace vitrane::ui {

// A named point of a view's unit square. zero and topLeading are the same point under two names.
enum class UnitPointInfo {
    zero,
    center,
    leading,
    trailing,
    top,
    bottom,
    topLeading,
    topTrailing,
    bottomLeading,
    bottomTrailing,
};

constexpr auto rawValues(UnitPointInfo)
{
    return foundation::rawValueTable<UnitPointInfo>(
        {{UnitPointInfo::zero, "zero"}, {UnitPointInfo::center, "center"}, {UnitPointInfo::leading, "leading"},
            {UnitPointInfo::trailing, "trailing"}, {UnitPointInfo::top, "top"}, {UnitPointInfo::bottom, "bottom"},
            {UnitPointInfo::topLeading, "topLeading"}, {UnitPointInfo::topTrailing, "topTrailing"},
            {UnitPointInfo::bottomLeading, "bottomLeading"}, {UnitPointInfo::bottomTrailing, "bottomTrailing"}});
}

platform::ui::UnitPoint unitPoint(UnitPointInfo point);
// The first case, in declaration order, at exactly that point: (0, 0) is zero, never topLeading.
std::optional<UnitPointInfo> unitPointInfo(platform::ui::UnitPoint point);
std::string_view displayName(UnitPointInfo point);

} // namespace vitrane::ui
