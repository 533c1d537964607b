#pragma once

#include <optional>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "viewengine/graphics/QRCodeModel.h"

namespace vitrane::ui {

// Where the parts of a QR code go in a canvas of a given size: one cell per module, the finder
// and alignment patterns drawn as rings with centres, and the offsets of the embedded symbol's
// halo. Kept apart from drawing so that it can be checked as numbers.
struct QRCodeLayout {
    struct Pattern {
        platform::ui::Rect ring; // the ring's centre line: the pattern's square inset by half a cell
        double ringRadius = 0;
        platform::ui::Rect centre;
        double centreRadius = 0;
    };

    int size = 0;
    double cell = 0;
    std::vector<Pattern> finders; // top left, top right, bottom left
    std::optional<Pattern> alignment; // the bottom-right one, from version 2 on
    // Corner radii as the style asks; drawing treats a negative one as square corners.
    double outerRadius = 0;
    double innerRadius = 0;

    // Whether the module lies under a finder or the drawn alignment pattern.
    bool isInPattern(int x, int y) const;
    platform::ui::Rect moduleRect(int x, int y) const;
};

QRCodeLayout qrCodeLayout(int size, platform::ui::Size canvas, QRPatternStyle style, double borderCornerRadius);

// The "fill" rule of the embedded symbol: a name ending in ".fill" is kept, any other gets it.
std::string filledSymbolName(const std::string& name);

// Offsets from the centre at which the halo's copies of the symbol go, for a code area whose
// smaller side is `side`: 45 directions 8° apart, k × 200 / side for each whole k below the radius.
// The radius comes from package data, so it is held to what keeps the halo inside the code area
// around a symbol `symbolScale` of the side wide; no halo for an empty area or radius ≤ 0.
// Copies closer together than a device pixel draw the same pixels, and a package's radius can ask
// for hundreds of thousands of them: along each direction they are at least haloMinimumSpacing
// apart (a device pixel at twice the point density) and at most maxHaloCopiesPerDirection, spread
// evenly over the same reach.
inline constexpr int haloDirections = 45;
inline constexpr double haloMinimumSpacing = 0.5;
inline constexpr int maxHaloCopiesPerDirection = 64;
std::vector<platform::ui::Point> haloOffsets(double strokeRadius, double side, double symbolScale);

} // namespace vitrane::ui
