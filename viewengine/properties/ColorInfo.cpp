#include "viewengine/properties/ColorInfo.h"
#include "foundation/extensions/Characters.h"
#include "foundation/extensions/HexDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "foundation/coding/Coding.h"
#include "foundation/extensions/CharacterSet.h"
#include "foundation/extensions/StringExtensions.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ColorOption.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::Color;

std::int64_t selectedComponent(double component)
{
    using Limits = std::numeric_limits<std::int64_t>;
    const double scaled = component * 255;
    if (std::isnan(scaled))
        return 0;
    // 2^63 is exact in a double; every double below it truncates into range.
    if (scaled >= 9223372036854775808.0)
        return Limits::max();
    if (scaled < -9223372036854775808.0)
        return Limits::min();
    return static_cast<std::int64_t>(scaled);
}

namespace {

double clampedComponent(std::int64_t& selected, std::int64_t value)
{
    selected = std::clamp<std::int64_t>(value, 0, 255);
    return static_cast<double>(selected) / 255.0;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A hexadecimal number at the start of the text (after white space, with an optional "0x").
std::optional<std::uint64_t> scanHexNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && foundation::hexDigitValue(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i) {
        const int digit = foundation::hexDigitValue(text[i]);
        if (digit < 0)
            break;
        // Saturates like a scanner that overflows; only 6 or 8 characters are ever used.
        value = value > (std::numeric_limits<std::uint64_t>::max() >> 4) ? std::numeric_limits<std::uint64_t>::max()
                                                                         : (value << 4) | static_cast<unsigned>(digit);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Color> hexColor(std::string_view text)
{
    static const auto whitespace = foundation::CharacterSet::whitespacesAndNewlines();
    std::string digits = foundation::trimmed(text, whitespace);
    std::erase(digits, '#');
    const auto number = scanHexNumber(digits);
    if (!number)
        return std::nullopt;
    const auto byte = [&](int shift) { return static_cast<std::uint8_t>((*number >> shift) & 0xff); };
    switch (foundation::characters(digits).size()) { // characters as the user sees them
    case 6:
        return Color::rgba8(byte(16), byte(8), byte(0));
    case 8:
        return Color::rgba8(byte(24), byte(16), byte(8), byte(0));
    default:
        return std::nullopt;
    }
}

std::optional<std::string> hexString(const Color& color, bool includingAlpha)
{
    const Color plain = color.resolved(false);
    // A component outside 0 ... 1 (or not a number) would not fit two digits.
    const auto byte = [](double component) {
        return std::isnan(component) ? 0L : std::lround(std::clamp(component, 0.0, 1.0) * 255);
    };
    char text[9];
    if (includingAlpha)
        std::snprintf(
            text, sizeof text, "%02lX%02lX%02lX%02lX", byte(plain.r), byte(plain.g), byte(plain.b), byte(plain.a));
    else
        std::snprintf(text, sizeof text, "%02lX%02lX%02lX", byte(plain.r), byte(plain.g), byte(plain.b));
    return std::string(text);
}

ColorInfo::ColorInfo(std::string colorName, double red, double green, double blue, double alpha, std::string hexValue,
    ColorSelection colorSelection)
    : colorName(std::move(colorName))
    , red(red)
    , green(green)
    , blue(blue)
    , alpha(alpha)
    , hexValue(std::move(hexValue))
    , colorSelection(colorSelection)
{
    deriveSelectedComponents();
}

void ColorInfo::deriveSelectedComponents()
{
    selectedRed_ = selectedComponent(red);
    selectedGreen_ = selectedComponent(green);
    selectedBlue_ = selectedComponent(blue);
}

void ColorInfo::setSelectedRed(std::int64_t value)
{
    red = clampedComponent(selectedRed_, value);
}

void ColorInfo::setSelectedGreen(std::int64_t value)
{
    green = clampedComponent(selectedGreen_, value);
}

void ColorInfo::setSelectedBlue(std::int64_t value)
{
    blue = clampedComponent(selectedBlue_, value);
}

std::optional<Color> ColorInfo::color(const ContentProvider& contentProvider, Appearance appearance) const
{
    switch (colorSelection) {
    case ColorSelection::system:
        return colorNamed(colorName, appearance);
    case ColorSelection::rgb:
        return Color::rgb(red, green, blue, alpha);
    case ColorSelection::hex:
        return hexColor(hexValue);
    case ColorSelection::binding: {
        static const StateProperties noStateProperties;
        const auto bound = contentProvider.text(bindingIdentifier, ViewData::defaultNode(), noStateProperties);
        if (bound.empty())
            return std::nullopt;
        if (auto color = hexColor(bound))
            return color;
        return colorNamed(bound, appearance);
    }
    }
    return std::nullopt;
}

std::size_t ColorInfo::hashValue() const
{
    Hasher hasher;
    hasher.add(colorName);
    hasher.add(red);
    hasher.add(green);
    hasher.add(blue);
    hasher.add(alpha);
    hasher.add(hexValue);
    hasher.add(colorSelection);
    hasher.add(bindingIdentifier);
    hasher.add(selectedRed_);
    hasher.add(selectedGreen_);
    hasher.add(selectedBlue_);
    return hasher.finish();
}

const foundation::coding::RecordCoding<ColorInfo>& ColorInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ColorInfo> table
        = RecordCoding<ColorInfo>(lenient("colorName", &ColorInfo::colorName), lenient("red", &ColorInfo::red),
            lenient("green", &ColorInfo::green), lenient("blue", &ColorInfo::blue), lenient("alpha", &ColorInfo::alpha),
            lenient("hexValue", &ColorInfo::hexValue),
            // Read below: when it is missing or no selection, the legacy "useRGB" decides.
            lenient("colorSelection", &ColorInfo::colorSelection).writeOnly(),
            lenient("bindingIdentifier", &ColorInfo::bindingIdentifier))
              .afterDecoding([](ColorInfo& color, ObjectReader& reader) {
                  if (const auto selection = reader.read<ColorSelection>("colorSelection"))
                      color.colorSelection = *selection;
                  else
                      color.colorSelection
                          = reader.read<bool>("useRGB").value_or(false) ? ColorSelection::rgb : ColorSelection::system;
                  color.deriveSelectedComponents();
              });
    return table;
}

} // namespace vitrane::ui
