#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

enum class FontWeight : std::uint8_t { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign : std::uint8_t { standard, serif, rounded, monospaced };
// The named text styles; each has a default size and weight.
enum class TextStyle : std::uint8_t {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2
};

// A font request: a family (absent: the system family of the design), a size in
// points, a weight, a design and an italic flag. Fonts made from a text style
// remember it so that the size can follow the content size category.
struct Font {
    std::optional<std::string> family;
    double size = 17;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    bool italic = false;
    std::optional<TextStyle> textStyle;

    static Font system(TextStyle style, FontDesign design = FontDesign::standard);
    static Font system(double size, FontWeight weight = FontWeight::regular, FontDesign design = FontDesign::standard);
    // A named font: a family name, or a face name such as "DejaVuSans-Bold" whose suffix names weight and slant.
    static Font custom(std::string name, double size);
    static Font custom(std::string name, TextStyle relativeTo);

    static Font largeTitle() { return system(TextStyle::largeTitle); }
    static Font title() { return system(TextStyle::title); }
    static Font title2() { return system(TextStyle::title2); }
    static Font title3() { return system(TextStyle::title3); }
    static Font headline() { return system(TextStyle::headline); }
    static Font subheadline() { return system(TextStyle::subheadline); }
    static Font body() { return system(TextStyle::body); }
    static Font callout() { return system(TextStyle::callout); }
    static Font footnote() { return system(TextStyle::footnote); }
    static Font caption() { return system(TextStyle::caption); }
    static Font caption2() { return system(TextStyle::caption2); }

    Font withWeight(FontWeight w) const;
    Font bold() const { return withWeight(FontWeight::bold); }
    Font italicized() const;
    Font withDesign(FontDesign d) const;
    Font withSize(double s) const;

    static double defaultSize(TextStyle style);
    static FontWeight defaultWeight(TextStyle style);

    friend bool operator==(const Font&, const Font&) = default;
    std::string description() const;
};

std::string toString(FontWeight weight);
std::string toString(FontDesign design);
std::string toString(TextStyle style);

} // namespace platform::ui
