#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/View.h"

namespace platform::ui {

// How a navigation stack shows a page's title: large below the bar on the root page and in the
// bar on pushed pages (automatic), always in the bar (inlined) or always large.
enum class TitleDisplayMode : std::uint8_t { automatic, inlined, large };
std::string toString(TitleDisplayMode mode);

// A view in the navigation bar of the page it is on.
struct ToolbarItem {
    enum class Placement : std::uint8_t { leading, trailing, principal };
    Placement placement = Placement::trailing;
    View content;

    // Items made again by a new evaluation of the same page are equal: they compare by what
    // they describe.
    friend bool operator==(const ToolbarItem& a, const ToolbarItem& b)
    {
        return a.placement == b.placement
            && (a.content.nodePointer() == b.content.nodePointer()
                || a.content.description() == b.content.description());
    }
};

// What a page asks of the navigation bar it is shown under. Set with navigationTitle(),
// navigationBarTitleDisplayMode(), toolbar(), navigationBarHidden() and
// navigationBarBackButtonHidden(); a setting made further down a page wins over one above it,
// toolbar items add up.
struct NavigationBarItems {
    std::optional<std::string> title;
    std::optional<TitleDisplayMode> displayMode;
    std::optional<bool> hidden;
    std::optional<bool> backButtonHidden;
    std::vector<ToolbarItem> items;

    friend bool operator==(const NavigationBarItems&, const NavigationBarItems&) = default;
    std::string description() const;
};

struct NavigationBarKey {
    using Value = NavigationBarItems;
    static constexpr const char* name = "navigationBar";
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, Value next);
};

} // namespace platform::ui
