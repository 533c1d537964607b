#include "platform/ui/controls/ContextMenu.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"

namespace platform::ui {

namespace {

struct ContextMenuBody : Component {
    View content;
    std::vector<View> items;
    ContextMenuBody(View c, std::vector<View> i)
        : content(std::move(c))
        , items(std::move(i))
    {
    }
    View body(BodyContext& context) const override
    {
        auto open = context.state<bool>(false);
        auto entries = items;
        auto close = [open] { open.set(false); };
        View target = content.modifier(TapGestureModifier{1, [open] { open.set(true); }, false, true});
        return target.popover(open.binding(), [entries, close] {
            std::vector<View> plain;
            for (const auto& item : entries)
                plain.push_back(buttonStyle(item, ButtonStyle::plain()));
            return menuItemList(plain, close)
                .accessibilityElement(AccessibilityChildBehavior::contain)
                .accessibilityIdentifier("contextMenu");
        });
    }
    std::string name() const override { return "ContextMenu"; }
};

} // namespace

View contextMenu(const View& view, std::vector<View> items)
{
    return makeView<ContextMenuBody>(view, std::move(items));
}

} // namespace platform::ui
