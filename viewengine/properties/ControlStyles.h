#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"
#include "viewengine/properties/Identifiers.h"

namespace vitrane::ui {

// How a button looks while it is pressed: the platform's way, scaled by the node's press scale,
// or unchanged.
enum class ButtonPressStyle { default_, scale, none };

constexpr auto rawValues(ButtonPressStyle)
{
    return foundation::rawValueTable<ButtonPressStyle>({{ButtonPressStyle::default_, "Default"},
        {ButtonPressStyle::scale, "Scale"}, {ButtonPressStyle::none, "None"}});
}

inline std::string_view displayName(ButtonPressStyle style)
{
    return foundation::rawValue(style);
}

// The size of an activity indicator.
enum class ActivityIndicatorStyle { medium, large };

constexpr auto rawValues(ActivityIndicatorStyle)
{
    return foundation::rawValueTable<ActivityIndicatorStyle>(
        {{ActivityIndicatorStyle::medium, "Medium"}, {ActivityIndicatorStyle::large, "Large"}});
}

inline std::string_view displayName(ActivityIndicatorStyle style)
{
    return foundation::rawValue(style);
}

// The platform's toggle look, or the custom look drawn from the node's toggle properties.
enum class QVUIToggleStyle { default_, custom };

constexpr auto rawValues(QVUIToggleStyle)
{
    return foundation::rawValueTable<QVUIToggleStyle>(
        {{QVUIToggleStyle::default_, "Default"}, {QVUIToggleStyle::custom, "Custom"}});
}

} // namespace vitrane::ui
