#include "viewengine/provider/SystemImage.h"

#include "platform/ui/description/Primitives.h"
#include "viewengine/node/ViewDataTypes.h"

namespace vitrane::ui {

platform::ui::Image systemImage(
    const std::optional<std::string>& name, const ViewData& viewData, const ContentProvider& contentProvider)
{
    if (name)
        return platform::ui::Image::symbol(*name);
    std::string symbol = resolvedValue(viewData, &ViewData::content, contentProvider);
    if (symbol.empty())
        symbol = resolvedValue(viewData, &ViewData::name, contentProvider);
    return platform::ui::Image::symbol(std::move(symbol));
}

} // namespace vitrane::ui
