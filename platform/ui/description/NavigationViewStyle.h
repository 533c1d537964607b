#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/description/View.h"

namespace platform::ui {

// How the navigation views inside a view arrange their pages: as the platform does by default,
// or in two columns (a list beside the page it opened). Recorded for the navigation views; the
// runtime's navigation stack shows one page at a time either way.
enum class NavigationViewStyle : std::uint8_t { automatic, doubleColumn };
std::string toString(NavigationViewStyle style);

struct NavigationViewStyleKey {
    using Value = NavigationViewStyle;
    static constexpr const char* name = "navigationViewStyle";
    static Value defaultValue() { return NavigationViewStyle::automatic; }
};

View navigationViewStyle(const View& view, NavigationViewStyle style);

} // namespace platform::ui
