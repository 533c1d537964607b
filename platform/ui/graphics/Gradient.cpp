#include "platform/ui/graphics/Gradient.h"

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

Gradient Gradient::evenly(const std::vector<Color>& colors)
{
    Gradient gradient;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        double location = colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0;
        gradient.stops.push_back({colors[i], location});
    }
    return gradient;
}

std::string Gradient::description() const
{
    std::string out = "[";
    for (std::size_t i = 0; i < stops.size(); ++i) {
        out += (i ? ", " : "") + stops[i].color.description() + " " + formatNumber(stops[i].location);
    }
    return out + "]";
}

std::string LinearGradient::description() const
{
    return "LinearGradient(" + gradient.description() + ", startPoint: " + startPoint.description()
        + ", endPoint: " + endPoint.description() + ")";
}

std::string RadialGradient::description() const
{
    return "RadialGradient(" + gradient.description() + ", center: " + center.description()
        + ", startRadius: " + formatNumber(startRadius) + ", endRadius: " + formatNumber(endRadius) + ")";
}

} // namespace platform::ui
