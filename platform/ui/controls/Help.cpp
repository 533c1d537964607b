#include "platform/ui/controls/Help.h"

namespace platform::ui {

View help(const View& view, std::string text)
{
    if (text.empty())
        return view;
    return view.accessibilityHint(text).anchorPreference<HelpTooltipsKey>(
        [text](const Rect& bounds) { return HelpTooltipsKey::Value{HelpTooltip{bounds, text}}; });
}

std::optional<std::string> tooltipAt(const std::vector<HelpTooltip>& tooltips, Point point)
{
    for (auto it = tooltips.rbegin(); it != tooltips.rend(); ++it) {
        const Rect& f = it->frame;
        if (point.x >= f.origin.x && point.y >= f.origin.y && point.x < f.origin.x + f.size.width
            && point.y < f.origin.y + f.size.height)
            return it->text;
    }
    return std::nullopt;
}

} // namespace platform::ui
