#include "viewengine/style/FormattedTextStyle.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vitrane::ui {

namespace {
std::optional<std::string> nonEmpty(const std::optional<std::string>& text)
{
    return text && !text->empty() ? text : std::nullopt;
}
template <typename T> void fillField(std::optional<T>& field, const std::optional<T>& other)
{
    if (!field)
        field = other;
}
} // namespace

std::optional<std::string> FormattedTextStyle::color() const
{
    return nonEmpty(colorValue);
}
std::optional<std::string> FormattedTextStyle::fontFamily() const
{
    return nonEmpty(fontFamilyValue);
}

std::optional<platform::ui::FontWeight> FormattedTextStyle::fontWeight() const
{
    using W = platform::ui::FontWeight;
    if (!fontWeightValue)
        return std::nullopt;
    std::string lower = *fontWeightValue;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::array<std::pair<const char*, W>, 19> names{{{"ultralight", W::ultraLight}, {"100", W::ultraLight},
        {"thin", W::thin}, {"200", W::thin}, {"light", W::light}, {"300", W::light}, {"regular", W::regular},
        {"normal", W::regular}, {"400", W::regular}, {"medium", W::medium}, {"500", W::medium},
        {"semibold", W::semibold}, {"600", W::semibold}, {"bold", W::bold}, {"700", W::bold}, {"heavy", W::heavy},
        {"800", W::heavy}, {"black", W::black}, {"900", W::black}}};
    for (const auto& [name, weight] : names)
        if (lower == name)
            return weight;
    return std::nullopt;
}

bool FormattedTextStyle::isEmpty() const
{
    return !colorValue && !fontFamilyValue && !fontWeightValue && !fontSizeValue && !fixedFontSizeValue
        && !whiteSpaceValue;
}

void FormattedTextStyle::fill(const std::optional<FormattedTextStyle>& other)
{
    if (!other)
        return;
    fillField(colorValue, other->colorValue);
    fillField(fontFamilyValue, other->fontFamilyValue);
    fillField(fontWeightValue, other->fontWeightValue);
    fillField(fontSizeValue, other->fontSizeValue);
    fillField(fixedFontSizeValue, other->fixedFontSizeValue);
    fillField(whiteSpaceValue, other->whiteSpaceValue);
}

} // namespace vitrane::ui
