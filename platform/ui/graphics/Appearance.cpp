#include "platform/ui/graphics/Appearance.h"

#include <cmath>
#include <iterator>

namespace platform::ui {

double textScale(ContentSizeCategory category)
{
    static constexpr double bodySizes[] = {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};
    auto index = static_cast<std::size_t>(category);
    return index < std::size(bodySizes) ? bodySizes[index] / 17.0 : 1.0;
}

Font dynamicFont(const Font& font, ContentSizeCategory category)
{
    if (!font.textStyle || category == ContentSizeCategory::large) {
        return font;
    }
    return font.withSize(std::round(font.size * textScale(category)));
}

std::string toString(LayoutDirection direction)
{
    return direction == LayoutDirection::rightToLeft ? "rightToLeft" : "leftToRight";
}

std::string toString(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

double symbolScale(ImageScale scale)
{
    switch (scale) {
    case ImageScale::small:
        return 0.8;
    case ImageScale::medium:
        return 1;
    case ImageScale::large:
        return 1.25;
    }
    return 1;
}

std::string toString(ImageScale scale)
{
    static constexpr const char* names[] = {"small", "medium", "large"};
    return names[static_cast<int>(scale)];
}

std::string toString(ContentSizeCategory category)
{
    static constexpr const char* names[] = {"extraSmall", "small", "medium", "large", "extraLarge", "extraExtraLarge",
        "extraExtraExtraLarge", "accessibilityMedium", "accessibilityLarge", "accessibilityExtraLarge",
        "accessibilityExtraExtraLarge", "accessibilityExtraExtraExtraLarge"};
    return names[static_cast<int>(category)];
}

} // namespace platform::ui
