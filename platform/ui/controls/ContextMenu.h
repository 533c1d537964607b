#pragma once

#include <vector>

#include "platform/ui/description/View.h"

namespace platform::ui {

// The view with a context menu: a click of the secondary button on it (ViewHost::secondaryClick,
// a right click in a window) opens `items` in a popover hanging from the view, one item per row
// like a menu's; a tap on an item runs it and closes the menu, a press outside closes it. A
// disabled view opens no menu. The items are usually buttons.
View contextMenu(const View& view, std::vector<View> items);

} // namespace platform::ui
