#include "viewengine/modifiers/ClippedModifier.h"

#include "platform/ui/graphics/Shape.h"
#include "viewengine/properties/ClipStyle.h"

namespace vitrane::ui {

platform::ui::View ClippedModifier::body(const platform::ui::View& content) const
{
    if (!resolvedValue(&ViewData::isClipped))
        return content;
    const ClipStyle style = resolvedValue(&ViewData::clipStyle);
    return content.clipShape(anyShape(style.clippingShape), false, style.antialiased);
}

platform::ui::View clippedModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return ClippedModifier(std::move(data), std::move(contentProvider)).body(view);
}

} // namespace vitrane::ui
