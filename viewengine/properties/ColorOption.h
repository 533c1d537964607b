#pragma once

#include <optional>
#include <string_view>

#include "foundation/coding/RawValues.h"
#include "platform/ui/graphics/Color.h"
#include "viewengine/properties/ColorScheme.h"

namespace vitrane::ui {

// The closed list of colour names that view data may use. Some raw values carry a " (Tavos)"
// or " (Orvek)" suffix, which is part of the name. Each name stands for one colour here, or none.
enum class ColorOption {
    defaultColor,
    accentColor,
    black,
    blue,
    clear,
    gray,
    darkGray,
    lightGray,
    systemGray,
    systemGray2,
    systemGray3,
    systemGray4,
    systemGray5,
    systemGray6,
    green,
    orange,
    pink,
    primary,
    purple,
    red,
    secondary,
    white,
    yellow,
    brown,
    cyan,
    magenta,
    indigo,
    teal,
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    systemFill,
    secondarySystemFill,
    tertiarySystemFill,
    quaternarySystemFill,
    darkText,
    lightText,
    textColor,
    placeholderText,
    systemBackground,
    secondarySystemBackground,
    tertiarySystemBackground,
    systemGroupedBackground,
    secondarySystemGroupedBackground,
    tertiarySystemGroupedBackground,
    selectedTextColor,
    textBackgroundColor,
    selectedTextBackgroundColor,
    keyboardFocusIndicatorColor,
    unemphasizedSelectedTextColor,
    unemphasizedSelectedTextBackgroundColor,
    link,
    separator,
    opaqueSeparator,
    selectedContentBackgroundColor,
    unemphasizedSelectedContentBackgroundColor,
    selectedMenuItemTextColor,
    gridColor,
    headerTextColor,
    controlAccentColor,
    controlColor,
    controlBackgroundColor,
    controlTextColor,
    disabledControlTextColor,
    selectedControlColor,
    selectedControlTextColor,
    alternateSelectedControlTextColor,
    windowBackgroundColor,
    windowFrameTextColor,
    underPageBackgroundColor,
    findHighlightColor,
    highlightColor,
    shadowColor,
};

constexpr auto rawValues(ColorOption)
{
    return foundation::rawValueTable<ColorOption>({
        {ColorOption::defaultColor, "default"},
        {ColorOption::accentColor, "accentColor"},
        {ColorOption::black, "black"},
        {ColorOption::blue, "blue"},
        {ColorOption::clear, "clear"},
        {ColorOption::gray, "gray"},
        {ColorOption::darkGray, "darkGray"},
        {ColorOption::lightGray, "lightGray"},
        {ColorOption::systemGray, "systemGray (Tavos)"},
        {ColorOption::systemGray2, "systemGray2 (Tavos)"},
        {ColorOption::systemGray3, "systemGray3 (Tavos)"},
        {ColorOption::systemGray4, "systemGray4 (Tavos)"},
        {ColorOption::systemGray5, "systemGray5 (Tavos)"},
        {ColorOption::systemGray6, "systemGray6 (Tavos)"},
        {ColorOption::green, "green"},
        {ColorOption::orange, "orange"},
        {ColorOption::pink, "pink"},
        {ColorOption::primary, "primary"},
        {ColorOption::purple, "purple"},
        {ColorOption::red, "red"},
        {ColorOption::secondary, "secondary"},
        {ColorOption::white, "white"},
        {ColorOption::yellow, "yellow"},
        {ColorOption::brown, "brown"},
        {ColorOption::cyan, "cyan"},
        {ColorOption::magenta, "magenta"},
        {ColorOption::indigo, "indigo"},
        {ColorOption::teal, "teal (Tavos)"},
        {ColorOption::label, "label"},
        {ColorOption::secondaryLabel, "secondaryLabel"},
        {ColorOption::tertiaryLabel, "tertiaryLabel"},
        {ColorOption::quaternaryLabel, "quaternaryLabel"},
        {ColorOption::systemFill, "systemFill (Tavos)"},
        {ColorOption::secondarySystemFill, "secondarySystemFill (Tavos)"},
        {ColorOption::tertiarySystemFill, "tertiarySystemFill (Tavos)"},
        {ColorOption::quaternarySystemFill, "quaternarySystemFill (Tavos)"},
        {ColorOption::darkText, "darkText (Tavos)"},
        {ColorOption::lightText, "lightText (Tavos)"},
        {ColorOption::textColor, "textColor (Orvek)"},
        {ColorOption::placeholderText, "placeholderText"},
        {ColorOption::systemBackground, "systemBackground (Tavos)"},
        {ColorOption::secondarySystemBackground, "secondarySystemBackground (Tavos)"},
        {ColorOption::tertiarySystemBackground, "tertiarySystemBackground (Tavos)"},
        {ColorOption::systemGroupedBackground, "systemGroupedBackground (Tavos)"},
        {ColorOption::secondarySystemGroupedBackground, "secondarySystemGroupedBackground (Tavos)"},
        {ColorOption::tertiarySystemGroupedBackground, "tertiarySystemGroupedBackground (Tavos)"},
        {ColorOption::selectedTextColor, "selectedTextColor (Orvek)"},
        {ColorOption::textBackgroundColor, "textBackgroundColor (Orvek)"},
        {ColorOption::selectedTextBackgroundColor, "selectedTextBackgroundColor (Orvek)"},
        {ColorOption::keyboardFocusIndicatorColor, "keyboardFocusIndicatorColor (Orvek)"},
        {ColorOption::unemphasizedSelectedTextColor, "unemphasizedSelectedTextColor (Orvek)"},
        {ColorOption::unemphasizedSelectedTextBackgroundColor, "unemphasizedSelectedTextBackgroundColor (Orvek)"},
        {ColorOption::link, "link"},
        {ColorOption::separator, "separator"},
        {ColorOption::opaqueSeparator, "opaqueSeparator (Tavos)"},
        {ColorOption::selectedContentBackgroundColor, "selectedContentBackgroundColor (Orvek)"},
        {ColorOption::unemphasizedSelectedContentBackgroundColor, "unemphasizedSelectedContentBackgroundColor (Orvek)"},
        {ColorOption::selectedMenuItemTextColor, "selectedMenuItemTextColor (Orvek)"},
        {ColorOption::gridColor, "gridColor (Orvek)"},
        {ColorOption::headerTextColor, "headerTextColor (Orvek)"},
        {ColorOption::controlAccentColor, "controlAccentColor (Orvek)"},
        {ColorOption::controlColor, "controlColor (Orvek)"},
        {ColorOption::controlBackgroundColor, "controlBackgroundColor (Orvek)"},
        {ColorOption::controlTextColor, "controlTextColor (Orvek)"},
        {ColorOption::disabledControlTextColor, "disabledControlTextColor (Orvek)"},
        {ColorOption::selectedControlColor, "selectedControlColor (Orvek)"},
        {ColorOption::selectedControlTextColor, "selectedControlTextColor (Orvek)"},
        {ColorOption::alternateSelectedControlTextColor, "alternateSelectedControlTextColor (Orvek)"},
        {ColorOption::windowBackgroundColor, "windowBackgroundColor (Orvek)"},
        {ColorOption::windowFrameTextColor, "windowFrameTextColor (Orvek)"},
        {ColorOption::underPageBackgroundColor, "underPageBackgroundColor (Orvek)"},
        {ColorOption::findHighlightColor, "findHighlightColor (Orvek)"},
        {ColorOption::highlightColor, "highlightColor (Orvek)"},
        {ColorOption::shadowColor, "shadowColor (Orvek)"},
    });
}

// The UI runtime's standard colour of that name (accentColor, black, blue, ..., yellow); none for
// the other names.
std::optional<platform::ui::Color> standardColor(ColorOption option);

// The colour of the names that are not standard colours, in the given appearance; none for the
// names without a colour here. The semantic text, control and window colours follow the
// appearance; the fixed greys and backgrounds do not.
std::optional<platform::ui::Color> platformColor(ColorOption option, Appearance appearance = Appearance::light);

// The colour named by a raw value: its standard colour, else its platform colour; none when the
// text names no option (matched exactly, suffix included) or the option has no colour.
std::optional<platform::ui::Color> colorNamed(std::string_view name, Appearance appearance = Appearance::light);

} // namespace vitrane::ui
