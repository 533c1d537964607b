#include "viewengine/properties/UnitPointInfo.h"

namespace vitrane::ui {

using platform::ui::UnitPoint;

UnitPoint unitPoint(UnitPointInfo point)
{
    switch (point) {
    case UnitPointInfo::zero:
        return UnitPoint::zero();
    case UnitPointInfo::center:
        return UnitPoint::center();
    case UnitPointInfo::leading:
        return UnitPoint::leading();
    case UnitPointInfo::trailing:
        return UnitPoint::trailing();
    case UnitPointInfo::top:
        return UnitPoint::top();
    case UnitPointInfo::bottom:
        return UnitPoint::bottom();
    case UnitPointInfo::topLeading:
        return UnitPoint::topLeading();
    case UnitPointInfo::topTrailing:
        return UnitPoint::topTrailing();
    case UnitPointInfo::bottomLeading:
        return UnitPoint::bottomLeading();
    case UnitPointInfo::bottomTrailing:
        return UnitPoint::bottomTrailing();
    }
    return UnitPoint::center();
}

std::optional<UnitPointInfo> unitPointInfo(UnitPoint point)
{
    for (const auto candidate : foundation::allCases<UnitPointInfo>()) {
        if (unitPoint(candidate) == point)
            return candidate;
    }
    return std::nullopt;
}

std::string_view displayName(UnitPointInfo point)
{
    switch (point) {
    case UnitPointInfo::zero:
        return "Zero";
    case UnitPointInfo::center:
        return "Center";
    case UnitPointInfo::leading:
        return "Leading";
    case UnitPointInfo::trailing:
        return "Trailing";
    case UnitPointInfo::top:
        return "Top";
    case UnitPointInfo::bottom:
        return "Bottom";
    case UnitPointInfo::topLeading:
        return "Top Leading";
    case UnitPointInfo::topTrailing:
        return "Top Trailing";
    case UnitPointInfo::bottomLeading:
        return "Bottom Leading";
    case UnitPointInfo::bottomTrailing:
        return "Bottom Trailing";
    }
    return {};
}

} // namespace vitrane::ui
