#include "platform/ui/description/NavigationViewStyle.h"

#include "platform/ui/description/Modifier.h"

namespace platform::ui {

std::string toString(NavigationViewStyle style)
{
    return style == NavigationViewStyle::doubleColumn ? "doubleColumn" : "automatic";
}

View navigationViewStyle(const View& view, NavigationViewStyle style)
{
    return view.environment<NavigationViewStyleKey>(style);
}

} // namespace platform::ui
