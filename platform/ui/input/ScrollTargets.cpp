#include "platform/ui/input/ScrollTargets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/runtime/Element.h"

namespace platform::ui {

namespace {

// The container marked as target layout nearest to the scroll view (not inside a nested one).
const Element* targetLayoutIn(const Element& e)
{
    for (const auto& child : e.children) {
        if (child->kind() == ViewKind::scrollView) {
            continue;
        }
        if ((child->kind() == ViewKind::stack || child->kind() == ViewKind::grid)
            && child->environment.get<ScrollTargetLayoutKey>()) {
            return child.get();
        }
        if (const Element* found = targetLayoutIn(*child)) {
            return found;
        }
    }
    return nullptr;
}

// The children of a layout, with for-each groups and sections joined in.
void targetsOf(const Element& e, std::vector<const Element*>& out)
{
    for (const auto& child : e.children) {
        if (child->kind() == ViewKind::group || child->kind() == ViewKind::section) {
            targetsOf(*child, out);
        } else {
            out.push_back(child.get());
        }
    }
}

double pagedOffset(double offset, double start, double page, double maximum)
{
    if (page <= 0) {
        return offset;
    }
    double startPage = std::round(start / page);
    double target = std::clamp(std::round(offset / page), startPage - 1, startPage + 1);
    return std::clamp(target * page, 0.0, maximum);
}

double alignedOffset(double offset, const std::vector<double>& edges, double maximum)
{
    if (edges.empty()) {
        return offset;
    }
    double best = edges.front();
    for (double edge : edges) {
        if (std::abs(edge - offset) < std::abs(best - offset)) {
            best = edge;
        }
    }
    return std::clamp(best, 0.0, maximum);
}

} // namespace

std::optional<Point> settledScrollOffset(const Element& scrollView, Point start)
{
    const auto behavior = scrollView.environment.get<ScrollTargetBehaviorKey>();
    if (behavior.kind == ScrollTargetBehavior::Kind::none || scrollView.kind() != ViewKind::scrollView) {
        return std::nullopt;
    }
    const AxisSet axes = scrollView.node->as<ScrollViewPayload>().axes;
    const Size size = scrollView.frame.size;
    const double maxX = std::max(0.0, scrollView.scroll().contentSize.width - size.width);
    const double maxY = std::max(0.0, scrollView.scroll().contentSize.height - size.height);
    Point offset = scrollView.scroll().contentOffset;
    if (behavior.kind == ScrollTargetBehavior::Kind::paging) {
        if (axes.horizontal) {
            offset.x = pagedOffset(offset.x, start.x, size.width, maxX);
        }
        if (axes.vertical) {
            offset.y = pagedOffset(offset.y, start.y, size.height, maxY);
        }
        return offset;
    }
    const Element* layout = targetLayoutIn(scrollView);
    if (!layout) {
        return std::nullopt;
    }
    std::vector<const Element*> targets;
    targetsOf(*layout, targets);
    // A child's leading edge in content coordinates.
    std::vector<double> xs;
    std::vector<double> ys;
    for (const Element* target : targets) {
        xs.push_back(target->frame.minX() - scrollView.frame.minX() + offset.x);
        ys.push_back(target->frame.minY() - scrollView.frame.minY() + offset.y);
    }
    if (axes.horizontal) {
        offset.x = alignedOffset(offset.x, xs, maxX);
    }
    if (axes.vertical) {
        offset.y = alignedOffset(offset.y, ys, maxY);
    }
    return offset;
}

} // namespace platform::ui
