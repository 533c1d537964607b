#include "viewengine/actions/ScrollPositionTracker.h"

#include <array>

#include "viewengine/actions/Action.h"

namespace vitrane::ui {

bool ViewStatus::canTransition(const std::optional<ViewStatus>& from, const ViewStatus& to)
{
    if (!from)
        return to.kind == Kind::onAppear;
    if (from->kind == Kind::onAppear)
        return to.kind == Kind::onDisappear;
    return to.kind == Kind::onAppear && to.edge == from->edge;
}

std::optional<ViewStatus> ScrollPositionTracker::nextStatus(
    const platform::ui::Rect& frame, platform::ui::Size viewport, const ScrollPositionActionInfo& info) const
{
    using Edge = ViewStatus::Edge;
    const double t1 = info.threshold1;
    const double t2 = info.threshold2;
    const double minX = frame.origin.x;
    const double maxX = frame.origin.x + frame.size.width;
    const double minY = frame.origin.y;
    const double maxY = frame.origin.y + frame.size.height;
    const bool hasStatus = viewStatus_.has_value();

    struct Rule {
        bool holds;
        ViewStatus candidate;
    };
    // t1 is an entry line inside the far edge, tested against the view's near side; t2 an exit
    // line from the near edge, tested against the view's far side. The first rule that holds and
    // whose status may follow the current one wins.
    const auto rules = info.axis == platform::ui::Axis::horizontal
        ? std::array<Rule, 4>{{
            {maxX >= t2 && viewStatus_ == ViewStatus::onDisappear(Edge::leading), ViewStatus::onAppear(Edge::leading)},
            {minX < viewport.width - t1 && maxX >= 0, ViewStatus::onAppear(Edge::trailing)},
            {maxX < t2, ViewStatus::onDisappear(Edge::leading)},
            {hasStatus && minX > viewport.width - t1, ViewStatus::onDisappear(Edge::trailing)},
        }}
        : std::array<Rule, 4>{{
            {minY < viewport.height - t1 && maxY >= 0, ViewStatus::onAppear(Edge::bottom)},
            {hasStatus && minY > viewport.height - t1, ViewStatus::onDisappear(Edge::bottom)},
            {maxY >= t2 && viewStatus_ == ViewStatus::onDisappear(Edge::top), ViewStatus::onAppear(Edge::top)},
            {maxY < t2, ViewStatus::onDisappear(Edge::top)},
        }};
    for (const auto& rule : rules) {
        if (rule.holds && ViewStatus::canTransition(viewStatus_, rule.candidate))
            return rule.candidate;
    }
    return std::nullopt;
}

bool ScrollPositionTracker::evaluatePosition(const platform::ui::Rect& frame, platform::ui::Size viewport,
    const ScrollPositionActionInfo& info, const std::shared_ptr<CompositeSettings>& settings,
    const std::shared_ptr<ContentProvider>& contentProvider)
{
    const auto next = nextStatus(frame, viewport, info);
    if (!next)
        return false;
    const auto previous = std::exchange(viewStatus_, next);
    runPositionActions(previous, info, settings, contentProvider);
    return true;
}

void ScrollPositionTracker::runPositionActions(const std::optional<ViewStatus>& previousStatus,
    const ScrollPositionActionInfo& info, const std::shared_ptr<CompositeSettings>& settings,
    const std::shared_ptr<ContentProvider>& contentProvider)
{
    if (!viewStatus_ || previousStatus == viewStatus_)
        return;
    const auto status = *viewStatus_;
    for (const auto& positionAction : info.positionActions) {
        const auto pair = std::make_pair(positionAction.id, status);
        if (!positionAction.retrigger && handled_.contains(pair))
            continue;
        const auto wanted = positionAction.trigger == ScrollPositionAction::Trigger::appear
            ? ViewStatus::onAppear(positionAction.edge)
            : ViewStatus::onDisappear(positionAction.edge);
        if (status == wanted)
            performActions({positionAction.action}, settings, contentProvider);
        handled_.insert(pair);
    }
}

} // namespace vitrane::ui
