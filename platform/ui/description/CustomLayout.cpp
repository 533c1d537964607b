#include "platform/ui/description/CustomLayout.h"

#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

CustomLayout::CustomLayout(std::shared_ptr<const Layout> layout, std::vector<View> children)
    : View(ViewNode::make(ViewKind::customLayout, CustomLayoutPayload{std::move(layout), std::move(children)}))
{
}

} // namespace platform::ui
