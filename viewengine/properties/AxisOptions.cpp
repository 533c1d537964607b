#include "viewengine/properties/AxisOptions.h"

#include "platform/ui/graphics/Geometry.h"
#include "viewengine/properties/DisplayNames.h"

namespace vitrane::ui {

std::string_view displayName(AxisOptions options)
{
    static constexpr std::string_view names[] = {"Both", "Horizontal", "Vertical"};
    return displayNameIn(names, options);
}

platform::ui::AxisSet axisSet(AxisOptions options)
{
    switch (options) {
    case AxisOptions::both:
        return platform::ui::AxisSet::both();
    case AxisOptions::horizontal:
        return platform::ui::AxisSet::onlyHorizontal();
    case AxisOptions::vertical:
        return platform::ui::AxisSet::onlyVertical();
    }
    return platform::ui::AxisSet::both();
}

} // namespace vitrane::ui
