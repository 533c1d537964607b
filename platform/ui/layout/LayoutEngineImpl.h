#pragma once

// What the passes of the layout engine share (the engine's own, stacks, lazy grids and lines,
// modifiers): lengths along and across an axis, a child's place in its container, and the spacing
// a container takes when its description gives none. Private to platform/ui/layout.

#include <algorithm>
#include <optional>

#include "platform/ui/runtime/Element.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/ProposedSize.h"

namespace platform::ui {

constexpr double defaultSpacing = 8;

inline bool isRightToLeft(const Element& e)
{
    return e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
}

inline double along(const Size& s, bool vertical)
{
    return vertical ? s.height : s.width;
}
inline double across(const Size& s, bool vertical)
{
    return vertical ? s.width : s.height;
}
inline std::optional<double> along(const ProposedSize& p, bool vertical)
{
    return vertical ? p.height : p.width;
}
inline std::optional<double> across(const ProposedSize& p, bool vertical)
{
    return vertical ? p.width : p.height;
}
inline ProposedSize make(std::optional<double> alongValue, std::optional<double> acrossValue, bool vertical)
{
    return vertical ? ProposedSize{acrossValue, alongValue} : ProposedSize{alongValue, acrossValue};
}
inline Size makeSize(double alongValue, double acrossValue, bool vertical)
{
    return vertical ? Size{acrossValue, alongValue} : Size{alongValue, acrossValue};
}

inline double alignOffset(HorizontalAlignment a, double container, double child, bool rtl)
{
    switch (a) {
    case HorizontalAlignment::leading:
        return rtl ? container - child : 0;
    case HorizontalAlignment::trailing:
        return rtl ? 0 : container - child;
    case HorizontalAlignment::center:
        break;
    }
    return (container - child) / 2;
}

inline double alignOffset(VerticalAlignment a, double container, double child)
{
    switch (a) {
    case VerticalAlignment::top:
    case VerticalAlignment::firstTextBaseline:
        return 0;
    case VerticalAlignment::bottom:
    case VerticalAlignment::lastTextBaseline:
        return container - child;
    case VerticalAlignment::center:
        break;
    }
    return (container - child) / 2;
}

inline Point aligned(const Rect& container, Size child, Alignment a, bool rtl)
{
    return {container.minX() + alignOffset(a.horizontal, container.width(), child.width, rtl),
        container.minY() + alignOffset(a.vertical, container.height(), child.height)};
}

inline std::optional<double> shrink(std::optional<double> v, double by)
{
    if (!v) {
        return v;
    }
    return std::max(0.0, *v - by);
}

// Entries offered another length across the axis than when they were measured
// have lengths that no longer hold.
void measureAcross(LazyState& state, std::optional<double> across);

inline void flexibleAxis(std::optional<double> proposed, std::optional<double> minV, std::optional<double> idealV,
    std::optional<double> maxV, std::optional<double>& childProposal)
{
    if (proposed) {
        double v = *proposed;
        if (minV) {
            v = std::max(v, *minV);
        }
        if (maxV) {
            v = std::min(v, *maxV);
        }
        childProposal = v;
    } else {
        childProposal = idealV;
    }
}

} // namespace platform::ui
