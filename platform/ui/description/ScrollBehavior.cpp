#include "platform/ui/description/ScrollBehavior.h"

#include "platform/ui/description/Modifier.h"

namespace platform::ui {

std::string toString(ScrollBounceBehavior behavior)
{
    switch (behavior) {
    case ScrollBounceBehavior::automatic:
        return "automatic";
    case ScrollBounceBehavior::always:
        return "always";
    case ScrollBounceBehavior::basedOnSize:
        return "basedOnSize";
    }
    return "automatic";
}

std::string toString(ScrollIndicatorVisibility visibility)
{
    switch (visibility) {
    case ScrollIndicatorVisibility::automatic:
        return "automatic";
    case ScrollIndicatorVisibility::visible:
        return "visible";
    case ScrollIndicatorVisibility::hidden:
        return "hidden";
    }
    return "automatic";
}

std::string ScrollTargetBehavior::description() const
{
    switch (kind) {
    case Kind::none:
        return "none";
    case Kind::paging:
        return "paging";
    case Kind::viewAligned:
        break;
    }
    switch (limit) {
    case LimitBehavior::automatic:
        return "viewAligned(automatic)";
    case LimitBehavior::always:
        return "viewAligned(always)";
    case LimitBehavior::never:
        return "viewAligned(never)";
    }
    return "viewAligned";
}

View scrollBounceBehavior(const View& view, ScrollBounceBehavior behavior, AxisSet axes)
{
    View out = view;
    if (axes.vertical) {
        out = out.environment<VerticalScrollBounceKey>(behavior);
    }
    if (axes.horizontal) {
        out = out.environment<HorizontalScrollBounceKey>(behavior);
    }
    return out;
}

View scrollIndicators(const View& view, ScrollIndicatorVisibility visibility)
{
    return view.environment<ScrollIndicatorVisibilityKey>(visibility);
}

View scrollClipDisabled(const View& view, bool disabled)
{
    return view.environment<ScrollClipDisabledKey>(disabled);
}

View contentMargins(const View& view, EdgeInsets insets, ContentMarginPlacement placement)
{
    View out = view;
    if (placement != ContentMarginPlacement::scrollIndicators) {
        out = out.environment<ScrollContentMarginsKey>(insets);
    }
    if (placement != ContentMarginPlacement::scrollContent) {
        out = out.environment<ScrollIndicatorMarginsKey>(insets);
    }
    return out;
}

View scrollTargetBehavior(const View& view, ScrollTargetBehavior behavior)
{
    return view.environment<ScrollTargetBehaviorKey>(behavior);
}

View scrollTargetLayout(const View& view, bool isEnabled)
{
    return view.environment<ScrollTargetLayoutKey>(isEnabled);
}

} // namespace platform::ui
