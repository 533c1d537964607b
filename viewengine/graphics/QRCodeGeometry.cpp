#include "viewengine/graphics/QRCodeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vitrane::ui {

using platform::ui::Point;
using platform::ui::Rect;

namespace {

constexpr int finderSide = 7;
constexpr int alignmentSide = 5;
constexpr double haloStepDegrees = 8;

QRCodeLayout::Pattern pattern(
    double x, double y, int side, double cell, double ringRadius, double centreRadius, int centreSide)
{
    QRCodeLayout::Pattern p;
    const double extent = side * cell;
    p.ring = Rect(x + cell / 2, y + cell / 2, extent - cell, extent - cell);
    p.ringRadius = ringRadius;
    const double centreOffset = (side - centreSide) / 2.0 * cell;
    p.centre = Rect(x + centreOffset, y + centreOffset, centreSide * cell, centreSide * cell);
    p.centreRadius = centreRadius;
    return p;
}

bool within(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

bool QRCodeLayout::isInPattern(int x, int y) const
{
    const int n = size;
    const bool finder = (x <= 6 && y <= 6) || (x >= n - finderSide && y <= 6) || (x <= 6 && y >= n - finderSide);
    const bool aligned = alignment && within(x, n - 9, n - 5) && within(y, n - 9, n - 5);
    return finder || aligned;
}

Rect QRCodeLayout::moduleRect(int x, int y) const
{
    return Rect(x * cell, y * cell, cell, cell);
}

QRCodeLayout qrCodeLayout(int size, platform::ui::Size canvas, QRPatternStyle style, double borderCornerRadius)
{
    QRCodeLayout layout;
    layout.size = size;
    if (size <= 0) {
        return layout;
    }
    const double cell = std::min(canvas.width, canvas.height) / size;
    layout.cell = cell;
    if (style == QRPatternStyle::dot) {
        layout.outerRadius = borderCornerRadius * 14 / size;
        layout.innerRadius = layout.outerRadius - cell;
    }
    const double far = (size - finderSide) * cell;
    for (const Point corner : {Point{0, 0}, Point{far, 0}, Point{0, far}}) {
        layout.finders.push_back(
            pattern(corner.x, corner.y, finderSide, cell, layout.outerRadius, layout.innerRadius, 3));
    }
    if (size >= 25) {
        const double at = (size - 9) * cell;
        layout.alignment = pattern(at, at, alignmentSide, cell, layout.innerRadius, 0, 1);
    }
    return layout;
}

std::string filledSymbolName(const std::string& name)
{
    static const std::string suffix = ".fill";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return name;
    }
    return name + suffix;
}

std::vector<Point> haloOffsets(double strokeRadius, double side, double symbolScale)
{
    std::vector<Point> offsets;
    if (!(side > 0) || !(strokeRadius > 0) || !std::isfinite(side)) {
        return offsets;
    }
    const double step = 200 / side;
    // A copy offset by d reaches d + side × scale / 2 from the centre; keep that within side / 2.
    // A negative scale turns the symbol round; its size is that of the scale's magnitude.
    const double room = side / 2 * (1 - std::clamp(std::isfinite(symbolScale) ? std::abs(symbolScale) : 1.0, 0.0, 1.0));
    const double steps = std::min(strokeRadius, std::floor(room / step) + 1);
    // The copies k × step for each whole k below `steps`; beyond what can
    // show, the same reach with fewer copies spread evenly over it.
    const double wanted = std::ceil(steps);
    const double reach = (wanted - 1) * step;
    const double visible = std::floor(reach / haloMinimumSpacing) + 1;
    const int count = static_cast<int>(std::min({wanted, visible, double(maxHaloCopiesPerDirection)}));
    const double spacing = count > 1 ? reach / (count - 1) : 0;
    offsets.reserve(static_cast<std::size_t>(haloDirections * count));
    for (int angle = 0; angle < haloDirections; ++angle) {
        const double radians = angle * haloStepDegrees * std::numbers::pi / 180;
        for (int k = 0; k < count; ++k) {
            const double distance = count == wanted ? k * step : k * spacing;
            offsets.push_back({distance * std::sin(radians), distance * std::cos(radians)});
        }
    }
    return offsets;
}

} // namespace vitrane::ui
