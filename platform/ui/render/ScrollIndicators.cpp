#include "platform/ui/render/ScrollIndicators.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/runtime/Element.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace platform::ui {

namespace {

constexpr double thickness = 3;
// Distance of a bar from the view's edges.
constexpr double inset = 2;
constexpr double minimumLength = 30;

ScrollIndicatorVisibility visibilityOf(const Element& e)
{
    if (e.kind() != ViewKind::scrollView || !e.node->as<ScrollViewPayload>().showsIndicators) {
        return ScrollIndicatorVisibility::hidden;
    }
    return e.environment.get<ScrollIndicatorVisibilityKey>();
}

// One bar along an axis: where it runs (`start`, `length` of the track), given the visible and
// the content length, the offset and the pull past an edge.
struct Placement {
    double start = 0;
    double length = 0;
};

Placement place(double trackStart, double track, double visible, double content, double offset, double pull)
{
    double length = std::min(track, std::max(minimumLength, track * visible / content));
    // Pulled past an edge the bar shrinks, as if pressed against it.
    length = std::max(2 * thickness, length - std::abs(pull));
    const double room = std::max(0.0, content - visible);
    double progress = room > 0 ? std::clamp(offset / room, 0.0, 1.0) : 0;
    if (pull < 0) {
        progress = 0;
    } else if (pull > 0) {
        progress = 1;
    }
    return {trackStart + (track - length) * progress, length};
}

} // namespace

double scrollIndicatorOpacity(const Element& scrollView, double now)
{
    switch (visibilityOf(scrollView)) {
    case ScrollIndicatorVisibility::hidden:
        return 0;
    case ScrollIndicatorVisibility::visible:
        return 1;
    case ScrollIndicatorVisibility::automatic:
        break;
    }
    const double since = now - scrollView.scroll().scrolledAt;
    if (!std::isfinite(since) || since < 0) {
        return since < 0 ? 1 : 0;
    }
    if (since <= scrollIndicatorHold) {
        return 1;
    }
    return std::clamp(1 - (since - scrollIndicatorHold) / scrollIndicatorFade, 0.0, 1.0);
}

bool scrollIndicatorsFading(const Element& scrollView, double now)
{
    return visibilityOf(scrollView) == ScrollIndicatorVisibility::automatic
        && now - scrollView.scroll().scrolledAt < scrollIndicatorHold + scrollIndicatorFade;
}

std::vector<Rect> scrollIndicatorBars(const Element& scrollView, const Rect& frame)
{
    std::vector<Rect> bars;
    if (scrollView.kind() != ViewKind::scrollView) {
        return bars;
    }
    const AxisSet axes = scrollView.node->as<ScrollViewPayload>().axes;
    const Size content = scrollView.scroll().contentSize;
    const bool vertical = axes.vertical && content.height > frame.height() + 0.5;
    const bool horizontal = axes.horizontal && content.width > frame.width() + 0.5;
    const EdgeInsets margins = scrollView.environment.get<ScrollIndicatorMarginsKey>();
    const bool rtl = scrollView.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
    const double left = rtl ? margins.trailing : margins.leading;
    const double right = rtl ? margins.leading : margins.trailing;
    // Where both bars show, each leaves the corner to the other.
    const double corner = vertical && horizontal ? thickness + inset : 0;
    if (vertical) {
        const double top = frame.minY() + margins.top + inset;
        const double track = frame.maxY() - margins.bottom - inset - corner - top;
        if (track > 0) {
            Placement p = place(top, track, frame.height(), content.height, scrollView.scroll().contentOffset.y,
                scrollView.scroll().overscroll.y);
            const double x = rtl ? frame.minX() + left + inset : frame.maxX() - right - inset - thickness;
            bars.push_back(Rect{{x, p.start}, {thickness, p.length}});
        }
    }
    if (horizontal) {
        const double start = frame.minX() + left + inset + (rtl ? corner : 0);
        const double track = frame.maxX() - right - inset - (rtl ? 0 : corner) - start;
        if (track > 0) {
            Placement p = place(start, track, frame.width(), content.width, scrollView.scroll().contentOffset.x,
                scrollView.scroll().overscroll.x);
            const double y = frame.maxY() - margins.bottom - inset - thickness;
            bars.push_back(Rect{{p.start, y}, {p.length, thickness}});
        }
    }
    return bars;
}

Color scrollIndicatorColor(const Element& scrollView)
{
    return scrollView.environment.get<ColorSchemeKey>() == ColorScheme::dark ? Color::gray(1, 0.45)
                                                                             : Color::gray(0, 0.45);
}

} // namespace platform::ui
