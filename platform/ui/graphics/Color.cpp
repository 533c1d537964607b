#include "platform/ui/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {
std::uint8_t channel8(double v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}
} // namespace

std::uint8_t Color::red8() const
{
    return channel8(r);
}
std::uint8_t Color::green8() const
{
    return channel8(g);
}
std::uint8_t Color::blue8() const
{
    return channel8(b);
}
std::uint8_t Color::alpha8() const
{
    return channel8(a);
}

Color Color::material(Material material)
{
    // Light and dark greys, more opaque the thicker the material.
    struct Row {
        double light;
        double dark;
        double opacity;
    };
    static constexpr Row rows[] = {{0.98, 0.12, 0.35}, {0.97, 0.13, 0.55}, {0.96, 0.14, 0.72}, {0.95, 0.15, 0.85},
        {0.94, 0.16, 0.93}, {0.93, 0.17, 0.8}};
    const Row& row = rows[static_cast<std::size_t>(material)];
    return adaptive(gray(row.light, row.opacity), gray(row.dark, row.opacity));
}

std::string Color::description() const
{
    char buffer[16];
    if (alpha8() == 255) {
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", red8(), green8(), blue8());
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", red8(), green8(), blue8(), alpha8());
    }
    if (dark.present) {
        std::string text = buffer;
        text += '/';
        text += resolved(true).description();
        return text;
    }
    return buffer;
}

} // namespace platform::ui
