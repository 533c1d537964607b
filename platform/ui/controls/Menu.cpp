#include "platform/ui/controls/Menu.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"

namespace platform::ui {

namespace {

struct MenuBody : Component {
    View label;
    std::vector<View> items;
    MenuBody(View l, std::vector<View> i)
        : label(std::move(l))
        , items(std::move(i))
    {
    }
    View body(BodyContext& context) const override
    {
        auto open = context.state<bool>(false);
        MenuStyle style = context.environment<MenuStyleKey>();
        bool indicator = context.environment<MenuIndicatorKey>() != Visibility::hidden;
        View face = indicator ? View(HStack(VerticalAlignment::center, 6, {label, menuIndicatorMark()})) : label;
        auto look = style == MenuStyle::borderlessButton ? ButtonStyle::borderless() : ButtonStyle::bordered();
        auto entries = items;
        auto close = [open] { open.set(false); };
        View trigger = buttonStyle(Button(face, [open] { open.set(true); }), look);
        trigger = trigger.accessibilityRole(AccessibilityRole::menuButton);
        return trigger.popover(open.binding(), [entries, close] { return menuItemList(entries, close); });
    }
    std::string name() const override { return "Menu"; }
};

} // namespace

View menuItemList(const std::vector<View>& items, const std::function<void()>& close)
{
    std::vector<View> rows;
    for (const auto& item : items) {
        rows.push_back(item.frame(FrameBounds{.maxWidth = infinity}, Alignment::leading())
                           .padding(EdgeInsets{6, 10, 6, 10})
                           .contentShape(Shape::rectangle())
                           .simultaneousTapGesture(close));
    }
    return VStack(HorizontalAlignment::leading, 0, rows).fixedSize(true, false);
}

std::string toString(MenuStyle style)
{
    switch (style) {
    case MenuStyle::button:
        return "button";
    case MenuStyle::borderlessButton:
        return "borderlessButton";
    case MenuStyle::automatic:
        break;
    }
    return "automatic";
}

std::string toString(Visibility visibility)
{
    switch (visibility) {
    case Visibility::visible:
        return "visible";
    case Visibility::hidden:
        return "hidden";
    case Visibility::automatic:
        break;
    }
    return "automatic";
}

Menu::Menu(View label, std::vector<View> items)
    : View(makeView<MenuBody>(std::move(label), std::move(items)))
{
}

Menu::Menu(std::string title, std::vector<View> items)
    : Menu(Text(std::move(title)), std::move(items))
{
}

View menuStyle(const View& view, MenuStyle style)
{
    return view.environment<MenuStyleKey>(style);
}

View menuIndicator(const View& view, Visibility visibility)
{
    return view.environment<MenuIndicatorKey>(visibility);
}

View menuIndicatorMark()
{
    return Text("▾").font(Font::footnote()).foregroundColor(Color::secondaryLabel());
}

} // namespace platform::ui
