#pragma once

#include <optional>
#include <string_view>
#include <utility>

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

// The platform button looks a node can name in its button style.
enum class ButtonStyleKind { plain, bordered, borderless, link, defaultType };

// The look named exactly (case and blanks count) "plain", "bordered", "borderless", "link" or
// "defaultType"; none for any other text.
constexpr std::optional<ButtonStyleKind> buttonStyleKind(std::string_view name)
{
    using K = ButtonStyleKind;
    constexpr std::pair<std::string_view, K> names[] = {{"plain", K::plain}, {"bordered", K::bordered},
        {"borderless", K::borderless}, {"link", K::link}, {"defaultType", K::defaultType}};
    for (const auto& [text, kind] : names) {
        if (text == name)
            return kind;
    }
    return std::nullopt;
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
