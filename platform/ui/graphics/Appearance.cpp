#include "platform/ui/graphics/Appearance.h"

namespace platform::ui {

std::string toString(LayoutDirection direction)
{
    return direction == LayoutDirection::rightToLeft ? "rightToLeft" : "leftToRight";
}

std::string toString(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

std::string toString(ContentSizeCategory category)
{
    static constexpr const char* names[] = {"extraSmall", "small", "medium", "large", "extraLarge", "extraExtraLarge",
        "extraExtraExtraLarge", "accessibilityMedium", "accessibilityLarge", "accessibilityExtraLarge",
        "accessibilityExtraExtraLarge", "accessibilityExtraExtraExtraLarge"};
    return names[static_cast<int>(category)];
}

} // namespace platform::ui
