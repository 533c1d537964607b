#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "foundation/utilities/UUID.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/actions/ScrollPositionActionInfo.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;

// Where a view stands against the lines near the edges of the viewport: it has appeared or
// disappeared at an edge.
struct ViewStatus {
    enum class Kind : std::uint8_t { onAppear, onDisappear };
    using Edge = ScrollPositionAction::ScreenEdge;

    Kind kind = Kind::onAppear;
    Edge edge = Edge::top;

    static ViewStatus onAppear(Edge edge) { return {Kind::onAppear, edge}; }
    static ViewStatus onDisappear(Edge edge) { return {Kind::onDisappear, edge}; }

    // From no status only to an appearance; from an appearance to any disappearance; from a
    // disappearance only back to an appearance at the same edge.
    static bool canTransition(const std::optional<ViewStatus>& from, const ViewStatus& to);

    auto operator<=>(const ViewStatus&) const = default;
};

// The scroll-position state of one view: its status and which position actions have been handled
// for which status. The view's modifier feeds it the view's frame after each layout (on the main
// queue); every change of status runs the position actions it matches.
class ScrollPositionTracker {
public:
    const std::optional<ViewStatus>& viewStatus() const { return viewStatus_; }

    // The status the frame (global coordinates) calls for against a viewport of that size, if
    // the rules of the info's axis allow a change; none otherwise.
    std::optional<ViewStatus> nextStatus(
        const platform::ui::Rect& frame, platform::ui::Size viewport, const ScrollPositionActionInfo& info) const;

    // Moves the status for the frame and, when it changed, runs the position actions. Returns
    // whether it changed.
    bool evaluatePosition(const platform::ui::Rect& frame, platform::ui::Size viewport,
        const ScrollPositionActionInfo& info, const std::shared_ptr<CompositeSettings>& settings,
        const std::shared_ptr<ContentProvider>& contentProvider);

    // Runs, in list order, the position actions that match the current status: a non-retriggering
    // one only the first time it is handled for that status (an already handled one is skipped,
    // the rest of the list still runs).
    void runPositionActions(const std::optional<ViewStatus>& previousStatus, const ScrollPositionActionInfo& info,
        const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ContentProvider>& contentProvider);

private:
    std::optional<ViewStatus> viewStatus_;
    std::set<std::pair<foundation::UUID, ViewStatus>> handled_;
};

} // namespace vitrane::ui
