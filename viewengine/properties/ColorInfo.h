#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Color.h"
#include "viewengine/properties/ColorScheme.h"

namespace vitrane::ui {

class ContentProvider;

// Which of a colour's four descriptions counts.
enum class ColorSelection {
    system, // colorName, a named colour
    rgb, // red, green, blue and alpha
    hex, // hexValue
    binding, // the text bound to bindingIdentifier, as a hexadecimal text or a colour name
};

constexpr auto rawValues(ColorSelection)
{
    return foundation::rawValueTable<ColorSelection>({{ColorSelection::system, "System Color"},
        {ColorSelection::rgb, "RGB"}, {ColorSelection::hex, "Hexadecimal"}, {ColorSelection::binding, "Bind Color"}});
}

inline std::string_view identifier(ColorSelection selection)
{
    return foundation::rawValue(selection);
}

// A colour of view data, resolved at render time. It can name a colour four ways at once and
// its selection says which counts. The selected components are the red, green and blue
// components as whole numbers 0...255 for the builder's sliders: derived from the components
// whenever a colour is made or read, never coded.
class ColorInfo {
public:
    std::string colorName;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    std::string hexValue;
    ColorSelection colorSelection = ColorSelection::system;
    std::string bindingIdentifier;

    ColorInfo() = default;
    ColorInfo(std::string colorName, double red, double green, double blue, double alpha, std::string hexValue,
        ColorSelection colorSelection);

    std::int64_t selectedRed() const { return selectedRed_; }
    std::int64_t selectedGreen() const { return selectedGreen_; }
    std::int64_t selectedBlue() const { return selectedBlue_; }
    // Clamp to 0...255, then set the matching component to the value / 255.
    void setSelectedRed(std::int64_t value);
    void setSelectedGreen(std::int64_t value);
    void setSelectedBlue(std::int64_t value);

    // The colour this value describes, or none: an unusable description is a normal result
    // that the caller draws as nothing or as its own fallback.
    std::optional<platform::ui::Color> color(
        const ContentProvider& contentProvider, Appearance appearance = Appearance::light) const;

    // All eleven fields; numbers numerically (a NaN is unequal to itself).
    bool operator==(const ColorInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<ColorInfo>& coding();

private:
    void deriveSelectedComponents();

    std::int64_t selectedRed_ = 0;
    std::int64_t selectedGreen_ = 0;
    std::int64_t selectedBlue_ = 0;
};

// 255 times the component, truncated toward zero. A NaN gives 0 and a value beyond the range of
// the integer gives its nearest end.
std::int64_t selectedComponent(double component);

// A colour from a hexadecimal text: surrounding white space is ignored, every "#" removed, and
// the rest read as one hexadecimal number: 6 characters are RRGGBB (opaque), 8 are RRGGBBAA.
// Any other length, or a text that does not begin with a hexadecimal number, gives none.
std::optional<platform::ui::Color> hexColor(std::string_view text);
// The colour as upper-case hexadecimal RRGGBB, or RRGGBBAA with its opacity; an adaptive colour
// gives its light form. Each component is rounded to the nearest of 0 ... 255.
std::optional<std::string> hexString(const platform::ui::Color& color, bool includingAlpha);

} // namespace vitrane::ui
