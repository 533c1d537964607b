#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// What a node draws behind its content.
enum class BackgroundStyle {
    solid, // the node's colour, filling the space
    linearGradient, // the node's linear gradient
    capsule, // a capsule filled with the node's colour (black when it has none)
    circle, // a circle filled with the node's colour (black when it has none)
    image, // the node's background image
};

constexpr auto rawValues(BackgroundStyle)
{
    return foundation::rawValueTable<BackgroundStyle>({{BackgroundStyle::solid, "Solid"},
        {BackgroundStyle::linearGradient, "Linear Gradient"}, {BackgroundStyle::capsule, "Capsule"},
        {BackgroundStyle::circle, "Circle"}, {BackgroundStyle::image, "Image"}});
}

// How a text is painted: with the node's colour or with its linear gradient.
enum class ForegroundStyle { solid, linearGradient };

constexpr auto rawValues(ForegroundStyle)
{
    return foundation::rawValueTable<ForegroundStyle>(
        {{ForegroundStyle::solid, "Solid"}, {ForegroundStyle::linearGradient, "Linear Gradient"}});
}

inline std::string_view identifier(BackgroundStyle style)
{
    return foundation::rawValue(style);
}
inline std::string_view identifier(ForegroundStyle style)
{
    return foundation::rawValue(style);
}

} // namespace vitrane::ui
