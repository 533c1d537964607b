#include "platform/ui/graphics/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::ui {

Rect AffineTransform::apply(const Rect& r) const
{
    const Point corners[] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string formatNumber(double value)
{
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    if (std::isnan(value)) {
        return "nan";
    }
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
        return buffer;
    }
    char buffer[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    return buffer;
}

std::string Rect::description() const
{
    return std::string("(") + formatNumber(origin.x) + ", " + formatNumber(origin.y) + ", " + formatNumber(size.width)
        + ", " + formatNumber(size.height) + ")";
}

std::string EdgeInsets::description() const
{
    return std::string("top: ") + formatNumber(top) + ", leading: " + formatNumber(leading)
        + ", bottom: " + formatNumber(bottom) + ", trailing: " + formatNumber(trailing);
}

std::string EdgeSet::description() const
{
    if (bits == all().bits) {
        return "all";
    }
    if (bits == horizontal().bits) {
        return "horizontal";
    }
    if (bits == vertical().bits) {
        return "vertical";
    }
    std::string out;
    auto add = [&](Edge e, const char* name) {
        if (contains(e)) {
            out += out.empty() ? "" : "|";
            out += name;
        }
    };
    add(Edge::top, "top");
    add(Edge::leading, "leading");
    add(Edge::bottom, "bottom");
    add(Edge::trailing, "trailing");
    return out.empty() ? "none" : out;
}

std::string AxisSet::description() const
{
    if (horizontal && vertical) {
        return "[horizontal, vertical]";
    }
    if (horizontal) {
        return "horizontal";
    }
    if (vertical) {
        return "vertical";
    }
    return "[]";
}

} // namespace platform::ui
