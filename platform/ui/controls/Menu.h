#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/description/View.h"

namespace platform::ui {

enum class MenuStyle : std::uint8_t {
    automatic, // a bordered button
    button, // a bordered button
    borderlessButton, // the label in the accent colour
};
std::string toString(MenuStyle style);

// Whether a control shows the mark that says it opens a menu.
enum class Visibility : std::uint8_t { automatic, visible, hidden };
std::string toString(Visibility visibility);

// A button that opens its items in a popover below it. A tap on an item runs it (its own
// button or gestures) and closes the menu; a tap outside closes it too.
class Menu : public View {
public:
    Menu(View label, std::vector<View> items);
    Menu(std::string title, std::vector<View> items);
};

View menuStyle(const View& view, MenuStyle style);
View menuIndicator(const View& view, Visibility visibility);

struct MenuStyleKey {
    using Value = MenuStyle;
    static constexpr const char* name = "menuStyle";
    static Value defaultValue() { return MenuStyle::automatic; }
};

struct MenuIndicatorKey {
    using Value = Visibility;
    static constexpr const char* name = "menuIndicator";
    static Value defaultValue() { return Visibility::automatic; }
};

// The mark of a control that opens a menu.
View menuIndicatorMark();
// The rows of an open menu or context menu: each item a full-width padded row whose tap also
// closes the menu, stacked at their ideal width.
View menuItemList(const std::vector<View>& items, const std::function<void()>& close);

} // namespace platform::ui
