#include "platform/ui/graphics/AngularGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::ui {

Color gradientColor(const Gradient& gradient, double fraction)
{
    if (gradient.stops.empty())
        return Color::clear();
    std::vector<GradientStop> stops = gradient.stops;
    std::stable_sort(stops.begin(), stops.end(),
        [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
    if (!(fraction > stops.front().location))
        return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const auto& a = stops[i - 1];
        const auto& b = stops[i];
        if (fraction <= b.location) {
            const double width = b.location - a.location;
            const double t = width > 0 ? (fraction - a.location) / width : 1;
            auto mix = [t](double x, double y) { return x + (y - x) * t; };
            return Color(mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                mix(a.color.a, b.color.a));
        }
    }
    return stops.back().color;
}

double AngularGradient::span() const
{
    const double degrees = endAngle.degrees() - startAngle.degrees();
    return std::isfinite(degrees) ? std::clamp(degrees, 0.0, 360.0) : 0.0;
}

double AngularGradient::seam() const
{
    return span() + (360 - span()) / 2;
}

Color AngularGradient::colorAt(double degrees) const
{
    double offset = std::fmod(degrees - startAngle.degrees(), 360.0);
    if (!std::isfinite(offset))
        offset = 0;
    if (offset < 0)
        offset += 360;
    const double stopsEnd = span();
    if (offset <= stopsEnd)
        return gradientColor(gradient, stopsEnd > 0 ? offset / stopsEnd : 0);
    return offset < seam() ? gradientColor(gradient, 1) : gradientColor(gradient, 0);
}

std::string AngularGradient::description() const
{
    return "AngularGradient(" + gradient.description() + ", center: " + center.description() + ", startAngle: "
        + formatNumber(startAngle.degrees()) + "°, endAngle: " + formatNumber(endAngle.degrees()) + "°)";
}

} // namespace platform::ui
