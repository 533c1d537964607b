#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/ImageInterpolation.h"

// Cairo and librsvg stay behind DecodedImage.cpp; the painter only needs the pointers.
typedef struct _cairo_surface cairo_surface_t;
typedef struct _RsvgHandle RsvgHandle;

namespace platform::ui {

enum class ImageError : std::uint8_t { notFound, unreadable, unsupportedFormat, tooLarge };

// A user-facing description of an image error.
std::string description(ImageError error);

// The largest raster picture shown: pictures announcing more are refused before
// any pixel is decoded.
struct PictureLimits {
    static constexpr std::uint32_t maxSide = 8192;
    static constexpr double maxPixels = 40e6;
    // A picture file is read into memory whole before it is decoded.
    static constexpr std::uint64_t maxFileBytes = 256ull << 20;

    static bool allows(double width, double height)
    {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
    }
};

// A decoded picture: raster pixels or a vector document, ready to draw. Made on
// any thread; drawn on the main thread.
class DecodedImage {
public:
    struct Impl;

    explicit DecodedImage(std::unique_ptr<Impl> impl);
    ~DecodedImage();
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    // A picture that could not be read; it draws nothing.
    static std::shared_ptr<const DecodedImage> failed(ImageError error);
    // Pixels the program drew itself: takes over an ARGB32 image surface (null for none).
    static std::shared_ptr<const DecodedImage> drawn(cairo_surface_t* surface);

    // The natural size in pixels (one pixel per point at scale 1).
    Size size() const;
    bool isVector() const;
    // Set when the picture could not be read; such an image draws nothing.
    std::optional<ImageError> error() const;
    // The memory the picture's pixels take.
    std::size_t byteCount() const;

    // Raster pixels (premultiplied ARGB32), or null for a drawing or an error.
    cairo_surface_t* surface() const;
    // The drawing of a vector picture, or null.
    RsvgHandle* svg() const;
    // The raster resampled to width x height pixels with the interpolation's
    // filter; each size and filter is made once. Main thread.
    cairo_surface_t* resampled(int width, int height, ImageInterpolation interpolation) const;

private:
    std::unique_ptr<Impl> impl_;
};

// Decodes encoded picture bytes (PNG, JPEG, GIF, WebP and the other raster
// formats of gdk-pixbuf; SVG with librsvg) on the calling thread. The size the
// picture announces is checked against PictureLimits before any pixel is
// decoded, and the decoded size again before it is kept. Never throws: a
// picture that cannot be shown comes back with its error.
std::shared_ptr<const DecodedImage> decodeImage(const std::uint8_t* data, std::size_t size);

// The Cairo filter (a cairo_filter_t) an interpolation draws with.
int cairoFilter(ImageInterpolation interpolation);

} // namespace platform::ui
