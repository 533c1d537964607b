#pragma once

#include <cstdint>
#include <string>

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

std::string toString(LayoutDirection direction);
std::string toString(ColorScheme scheme);
std::string toString(ContentSizeCategory category);

} // namespace platform::ui
