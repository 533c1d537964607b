#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {

// The colour of the dark appearance of an adaptive colour.
struct DarkVariant {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
    bool present = false;

    friend bool operator==(const DarkVariant&, const DarkVariant&) = default;
};

// The translucent surfaces of bars and panels, from the most to the least see-through. There is
// no blur of what lies behind: a material is a translucent fill, light in the light appearance
// and dark in the dark one.
enum class Material : std::uint8_t { ultraThin, thin, regular, thick, ultraThick, titlebar };

// A colour in sRGB with straight (not premultiplied) alpha, each channel 0...1. An adaptive
// colour also carries the colour it takes in the dark appearance; drawing resolves it by the
// colour scheme of the view's environment.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
    DarkVariant dark;

    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }

    static constexpr Color rgb(double red, double green, double blue, double alpha = 1)
    {
        return {red, green, blue, alpha};
    }
    static constexpr Color gray(double white, double alpha = 1) { return {white, white, white, alpha}; }
    static constexpr Color rgba8(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
    {
        return {red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0};
    }

    // `light` in the light appearance, `dark` in the dark one.
    static constexpr Color adaptive(const Color& light, const Color& dark)
    {
        Color c{light.r, light.g, light.b, light.a};
        c.dark = {dark.r, dark.g, dark.b, dark.a, true};
        return c;
    }
    bool isAdaptive() const { return dark.present; }
    // The plain colour for one appearance.
    constexpr Color resolved(bool darkAppearance) const
    {
        return darkAppearance && dark.present ? Color{dark.r, dark.g, dark.b, dark.a} : Color{r, g, b, a};
    }

    // Adaptive colours for what controls and presentations draw: text, the window's
    // background, grouped surfaces and separators.
    static constexpr Color label() { return adaptive(black(), white()); }
    static constexpr Color secondaryLabel() { return adaptive(secondary(), gray(0.92, 0.6)); }
    static constexpr Color systemBackground() { return adaptive(white(), black()); }
    static constexpr Color secondarySystemBackground() { return adaptive(gray(0.95), gray(0.11)); }
    static constexpr Color tertiarySystemFill() { return adaptive(gray(0.46, 0.12), gray(0.46, 0.24)); }
    static constexpr Color separator() { return adaptive(rgb(0.235, 0.235, 0.263, 0.29), gray(0.33, 0.6)); }
    // The fill of a material: adaptive, so it follows the colour scheme of where it is drawn.
    static Color material(Material material);

    // The standard colours (light appearance).
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color gray() { return {0.557, 0.557, 0.576, 1}; }
    static constexpr Color red() { return {1, 0.231, 0.188, 1}; }
    static constexpr Color orange() { return {1, 0.584, 0, 1}; }
    static constexpr Color yellow() { return {1, 0.8, 0, 1}; }
    static constexpr Color green() { return {0.204, 0.78, 0.349, 1}; }
    static constexpr Color mint() { return {0, 0.78, 0.745, 1}; }
    static constexpr Color teal() { return {0.188, 0.69, 0.78, 1}; }
    static constexpr Color cyan() { return {0.196, 0.678, 0.902, 1}; }
    static constexpr Color blue() { return {0, 0.478, 1, 1}; }
    static constexpr Color indigo() { return {0.345, 0.337, 0.839, 1}; }
    static constexpr Color purple() { return {0.686, 0.322, 0.871, 1}; }
    static constexpr Color pink() { return {1, 0.176, 0.333, 1}; }
    static constexpr Color brown() { return {0.635, 0.518, 0.369, 1}; }
    // Text colours: primary for body text, secondary for less prominent text.
    static constexpr Color primary() { return {0, 0, 0, 1}; }
    static constexpr Color secondary() { return {0.235, 0.235, 0.263, 0.6}; }
    static constexpr Color accentColor() { return blue(); }

    constexpr Color opacity(double factor) const
    {
        Color c{r, g, b, a * factor};
        c.dark = dark;
        c.dark.a *= factor;
        return c;
    }
    constexpr bool isClear() const { return a <= 0 && (!dark.present || dark.a <= 0); }

    // Channels rounded to 0...255.
    std::uint8_t red8() const;
    std::uint8_t green8() const;
    std::uint8_t blue8() const;
    std::uint8_t alpha8() const;

    friend bool operator==(const Color&, const Color&) = default;

    // "#rrggbb" when opaque, "#rrggbbaa" otherwise; an adaptive colour "#light/#dark".
    std::string description() const;
};

} // namespace platform::ui
