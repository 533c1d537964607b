#include "viewengine/properties/ColorOption.h"

namespace vitrane::ui {

using platform::ui::Color;

namespace {

// A colour that follows the appearance.
struct Adaptive {
    Color light;
    Color dark;
};

constexpr Color rgb8(int red, int green, int blue, double alpha = 1)
{
    return Color::rgb(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

// Our own values for the semantic colours, sRGB with straight alpha. Text and control colours
// are near-black on light backgrounds and near-white on dark ones; selection and accent colours
// are blues; backgrounds are light greys and dark greys.
std::optional<Adaptive> adaptiveColor(ColorOption option)
{
    const Color black = Color::black();
    const Color white = Color::white();
    switch (option) {
    case ColorOption::indigo:
        return Adaptive{rgb8(88, 86, 214), rgb8(94, 92, 230)};
    case ColorOption::label:
        return Adaptive{black.opacity(0.85), white.opacity(0.85)};
    case ColorOption::secondaryLabel:
        return Adaptive{black.opacity(0.5), white.opacity(0.55)};
    case ColorOption::tertiaryLabel:
        return Adaptive{black.opacity(0.26), white.opacity(0.25)};
    case ColorOption::quaternaryLabel:
        return Adaptive{black.opacity(0.1), white.opacity(0.1)};
    case ColorOption::textColor:
        return Adaptive{black, white};
    case ColorOption::placeholderText:
        return Adaptive{black.opacity(0.25), white.opacity(0.25)};
    case ColorOption::selectedTextColor:
        return Adaptive{black, white};
    case ColorOption::textBackgroundColor:
        return Adaptive{white, rgb8(30, 30, 30)};
    case ColorOption::selectedTextBackgroundColor:
        return Adaptive{rgb8(179, 215, 255), rgb8(63, 99, 139)};
    case ColorOption::keyboardFocusIndicatorColor:
        return Adaptive{rgb8(0, 103, 244, 0.5), rgb8(26, 169, 255, 0.5)};
    case ColorOption::unemphasizedSelectedTextColor:
        return Adaptive{black, white};
    case ColorOption::unemphasizedSelectedTextBackgroundColor:
        return Adaptive{rgb8(220, 220, 220), rgb8(70, 70, 70)};
    case ColorOption::link:
        return Adaptive{rgb8(0, 104, 218), rgb8(65, 156, 255)};
    case ColorOption::separator:
        return Adaptive{black.opacity(0.1), white.opacity(0.1)};
    case ColorOption::selectedContentBackgroundColor:
        return Adaptive{rgb8(0, 99, 225), rgb8(0, 88, 208)};
    case ColorOption::unemphasizedSelectedContentBackgroundColor:
        return Adaptive{rgb8(220, 220, 220), rgb8(70, 70, 70)};
    case ColorOption::selectedMenuItemTextColor:
        return Adaptive{white, white};
    case ColorOption::gridColor:
        return Adaptive{rgb8(230, 230, 230), rgb8(26, 26, 26)};
    case ColorOption::headerTextColor:
        return Adaptive{black.opacity(0.85), white};
    case ColorOption::controlAccentColor:
        return Adaptive{rgb8(0, 122, 255), rgb8(10, 132, 255)};
    case ColorOption::controlColor:
        return Adaptive{white, white.opacity(0.25)};
    case ColorOption::controlBackgroundColor:
        return Adaptive{white, rgb8(30, 30, 30)};
    case ColorOption::controlTextColor:
        return Adaptive{black.opacity(0.85), white.opacity(0.85)};
    case ColorOption::disabledControlTextColor:
        return Adaptive{black.opacity(0.25), white.opacity(0.25)};
    case ColorOption::selectedControlColor:
        return Adaptive{rgb8(179, 215, 255), rgb8(63, 99, 139)};
    case ColorOption::selectedControlTextColor:
        return Adaptive{black.opacity(0.85), white.opacity(0.85)};
    case ColorOption::alternateSelectedControlTextColor:
        return Adaptive{white, white};
    case ColorOption::windowBackgroundColor:
        return Adaptive{rgb8(236, 236, 236), rgb8(50, 50, 50)};
    case ColorOption::windowFrameTextColor:
        return Adaptive{black.opacity(0.85), white.opacity(0.85)};
    case ColorOption::underPageBackgroundColor:
        return Adaptive{rgb8(150, 150, 150, 0.9), rgb8(40, 40, 40)};
    case ColorOption::findHighlightColor:
        return Adaptive{rgb8(255, 255, 0), rgb8(255, 255, 0)};
    case ColorOption::highlightColor:
        return Adaptive{white, rgb8(180, 180, 180)};
    case ColorOption::shadowColor:
        return Adaptive{black, black};
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Color> standardColor(ColorOption option)
{
    switch (option) {
    case ColorOption::accentColor:
        return Color::accentColor();
    case ColorOption::black:
        return Color::black();
    case ColorOption::blue:
        return Color::blue();
    case ColorOption::clear:
        return Color::clear();
    case ColorOption::gray:
        return Color::gray();
    case ColorOption::green:
        return Color::green();
    case ColorOption::orange:
        return Color::orange();
    case ColorOption::pink:
        return Color::pink();
    case ColorOption::primary:
        return Color::primary();
    case ColorOption::purple:
        return Color::purple();
    case ColorOption::red:
        return Color::red();
    case ColorOption::secondary:
        return Color::secondary();
    case ColorOption::white:
        return Color::white();
    case ColorOption::yellow:
        return Color::yellow();
    default:
        return std::nullopt;
    }
}

std::optional<Color> platformColor(ColorOption option, Appearance appearance)
{
    switch (option) {
    // Fixed colours, the same in either appearance.
    case ColorOption::darkGray:
        return Color::gray(1.0 / 3.0);
    case ColorOption::lightGray:
        return Color::gray(2.0 / 3.0);
    case ColorOption::systemGray:
        return rgb8(142, 142, 147);
    case ColorOption::systemGray2:
        return rgb8(174, 174, 178);
    case ColorOption::systemGray3:
        return rgb8(199, 199, 204);
    case ColorOption::systemGray4:
        return rgb8(209, 209, 214);
    case ColorOption::systemGray5:
        return rgb8(229, 229, 234);
    case ColorOption::systemGray6:
        return rgb8(242, 242, 247);
    case ColorOption::brown:
        return Color::brown();
    case ColorOption::cyan:
        return Color::cyan();
    case ColorOption::magenta:
        return Color::rgb(1, 0, 1);
    case ColorOption::systemBackground:
        return Color::white();
    case ColorOption::secondarySystemBackground:
        return Color::rgb(0.96, 0.96, 0.968);
    default:
        break;
    }
    if (const auto adaptive = adaptiveColor(option))
        return appearance == Appearance::dark ? adaptive->dark : adaptive->light;
    return std::nullopt;
}

std::optional<Color> colorNamed(std::string_view name, Appearance appearance)
{
    const auto option = foundation::fromRawValue<ColorOption>(name);
    if (!option)
        return std::nullopt;
    if (auto standard = standardColor(*option))
        return standard;
    return platformColor(*option, appearance);
}

} // namespace vitrane::ui
