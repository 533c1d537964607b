#include "platform/ui/description/NativeHost.h"

#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

NativeHost::NativeHost(std::shared_ptr<NativeHostContent> content, std::optional<Size> idealSize)
    : View(ViewNode::make(ViewKind::nativeHost, NativeHostPayload{std::move(content), idealSize}))
{
}

const std::shared_ptr<NativeHostContent>& NativeHost::content() const
{
    return node().as<NativeHostPayload>().content;
}

} // namespace platform::ui
