#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/actions/Action.h"

namespace vitrane::ui {

// An action run when a node's view appears or disappears at an edge of the screen while scrolling.
struct ScrollPositionAction {
    enum class ScreenEdge { top, bottom, leading, trailing };
    friend constexpr auto rawValues(ScreenEdge)
    {
        return foundation::rawValueTable<ScreenEdge>({{ScreenEdge::top, "top"}, {ScreenEdge::bottom, "bottom"},
            {ScreenEdge::leading, "leading"}, {ScreenEdge::trailing, "trailing"}});
    }

    enum class Trigger { appear, disappear };
    friend constexpr auto rawValues(Trigger)
    {
        return foundation::rawValueTable<Trigger>({{Trigger::appear, "appear"}, {Trigger::disappear, "disappear"}});
    }

    foundation::UUID id = foundation::UUID::random();
    ScreenEdge edge = ScreenEdge::top;
    Trigger trigger = Trigger::appear;
    Action action;
    // Fire every time the status is entered, not only the first time.
    bool retrigger = false;

    bool operator==(const ScrollPositionAction&) const = default;
    std::size_t hashValue() const;

    // Lenient per key (a missing or bad "id" keeps a fresh one); all keys always written.
    static const foundation::coding::RecordCoding<ScrollPositionAction>& coding();
};

std::string_view displayName(ScrollPositionAction::ScreenEdge edge);
std::string_view displayName(ScrollPositionAction::Trigger trigger);

// The scroll-position actions of a node: the axis that is watched, the distances of the two lines
// from the far and near screen edges that decide appearing and disappearing, and the actions in
// the order they are evaluated.
struct ScrollPositionActionInfo {
    platform::ui::Axis axis = platform::ui::Axis::vertical;
    double threshold1 = 0;
    double threshold2 = 0;
    std::vector<ScrollPositionAction> positionActions;

    bool operator==(const ScrollPositionActionInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key ("axis" 0 or 1, anything else vertical; one bad action empties the list);
    // all keys always written.
    static const foundation::coding::RecordCoding<ScrollPositionActionInfo>& coding();
};

} // namespace vitrane::ui
