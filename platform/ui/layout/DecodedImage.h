#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/ViewNode.h"
#include "platform/ui/graphics/Geometry.h"

// Cairo and librsvg stay behind DecodedImage.cpp; the painter only needs the pointers.
typedef struct _cairo_surface cairo_surface_t;
typedef struct _RsvgHandle RsvgHandle;

namespace platform::ui {

enum class ImageError : std::uint8_t { notFound, unreadable, unsupportedFormat };

// A user-facing description of an image error.
std::string description(ImageError error);

// A decoded picture: raster pixels or a vector document, ready to draw.
class DecodedImage {
public:
    struct Impl;

    explicit DecodedImage(std::unique_ptr<Impl> impl);
    ~DecodedImage();

    // The natural size in pixels (one pixel per point at scale 1).
    Size size() const;
    bool isVector() const;
    // Set when the picture could not be read; such an image draws nothing.
    std::optional<ImageError> error() const;

    // Raster pixels (premultiplied ARGB32), or null for a drawing or an error.
    cairo_surface_t* surface() const;
    // The drawing of a vector picture, or null.
    RsvgHandle* svg() const;
    // The raster resampled to width x height pixels; each size is made once. Main thread.
    cairo_surface_t* resampled(int width, int height) const;

private:
    std::unique_ptr<Impl> impl_;
};

// Decodes pictures (PNG, JPEG, GIF, WebP with gdk-pixbuf; SVG with librsvg)
// and keeps them for reuse. Main thread.
class ImageLoader {
public:
    static std::shared_ptr<const DecodedImage> load(const ImageSource& source);
    // Named symbols are SVG documents registered by name; an unknown name draws a placeholder.
    static void registerSymbol(const std::string& name, std::vector<std::uint8_t> svg);
    static void clearCache();
};

} // namespace platform::ui
