#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

// One tooltip: the text and where its view is, in window coordinates.
struct HelpTooltip {
    Rect frame;
    std::string text;

    bool operator==(const HelpTooltip&) const = default;
};

// The tooltips of a tree, in drawing order (the later above the earlier); a host reads them with
// onPreferenceChange at its root to show the one under the pointer.
struct HelpTooltipsKey {
    using Value = std::vector<HelpTooltip>;
    static constexpr const char* name = "helpTooltips";
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, Value next) { value.insert(value.end(), next.begin(), next.end()); }
};

// The view with a help text: shown as a tooltip while the pointer rests on it in a window, and
// read by assistive technologies as its hint. An empty text adds nothing.
View help(const View& view, std::string text);

// The text of the topmost tooltip whose frame holds `point`.
std::optional<std::string> tooltipAt(const std::vector<HelpTooltip>& tooltips, Point point);

} // namespace platform::ui
