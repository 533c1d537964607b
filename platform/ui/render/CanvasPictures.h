#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/description/Canvas.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

class DecodedImage;

// Pixels standing for canvas drawing, and the rectangle (in the canvas's or symbol's
// coordinates) they cover.
struct CanvasRaster {
    std::shared_ptr<const DecodedImage> image;
    Rect rect;
};

// Canvas drawing is rendered at twice its size in points, sharp on double-density screens.
inline constexpr double canvasRasterDensity = 2;

// The pixels of a canvas picture, tinted when it is a template. The last few rendered are kept,
// so a picture drawn at many rectangles, or again in the next frame, is rendered once. Nothing
// for a picture that cannot be found or read, or that would be empty. Main thread.
std::optional<CanvasRaster> rasterCanvasPicture(const CanvasSymbol::Picture& picture);

// Many copies of a symbol made only of fills, drawn at rectangles of one size, as one picture:
// the symbol is rendered once per quarter-pixel position and its pixels copied to each place,
// where one fill per copy would cost the painter far more (a QR code draws thousands). Nothing
// when the copies do not qualify (other commands, sizes that differ, too large an area); the
// caller then draws them one by one. Main thread.
std::optional<CanvasRaster> rasterCanvasCopies(const CanvasSymbol& symbol, const std::vector<Rect>& rects);

// Runs shorter than this are drawn copy by copy.
inline constexpr std::size_t fewestRasteredCopies = 16;

} // namespace platform::ui
