#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/graphics/Font.h"

namespace platform::ui {

// What the environment tells views about how to appear: the reading direction, light or dark,
// and the reader's text size.

enum class LayoutDirection : std::uint8_t { leftToRight, rightToLeft };
enum class ColorScheme : std::uint8_t { light, dark };

// The twelve content size categories, in increasing text size.
enum class ContentSizeCategory : std::uint8_t {
    extraSmall,
    small,
    medium,
    large,
    extraLarge,
    extraExtraLarge,
    extraExtraExtraLarge,
    accessibilityMedium,
    accessibilityLarge,
    accessibilityExtraLarge,
    accessibilityExtraExtraLarge,
    accessibilityExtraExtraExtraLarge
};

// How large a symbol image is drawn against the text around it.
enum class ImageScale : std::uint8_t { small, medium, large };

// How much larger than at the large category (the default) text of a text style is drawn at a
// category: the body text's 14 ... 53 points against 17.
double textScale(ContentSizeCategory category);
// A font made from a text style, at the size the category gives it; other fonts as they are.
Font dynamicFont(const Font& font, ContentSizeCategory category);

// The height of a symbol image as a multiple of its font's size: 0.8, 1 and 1.25.
double symbolScale(ImageScale scale);

std::string toString(LayoutDirection direction);
std::string toString(ColorScheme scheme);
std::string toString(ContentSizeCategory category);
std::string toString(ImageScale scale);

} // namespace platform::ui
