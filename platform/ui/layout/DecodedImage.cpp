#include "platform/ui/layout/DecodedImage.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/layout/PictureHeader.h"

namespace platform::ui {

int cairoFilter(ImageInterpolation interpolation);

struct DecodedImage::Impl {
    cairo_surface_t* surface = nullptr; // raster, ARGB32 premultiplied
    RsvgHandle* svg = nullptr; // vector
    Size size;
    std::optional<ImageError> error;
    std::size_t bytes = 0;

    struct Copy {
        int width;
        int height;
        ImageInterpolation interpolation;
        cairo_surface_t* surface;
    };
    // Copies resampled to the pixel sizes the picture is drawn at, so repeated
    // frames copy pixels instead of filtering them again. Main thread.
    mutable std::vector<Copy> resampled;

    cairo_surface_t* resampledSurface(int width, int height, ImageInterpolation interpolation) const
    {
        for (const auto& copy : resampled) {
            if (copy.width == width && copy.height == height && copy.interpolation == interpolation) {
                return copy.surface;
            }
        }
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(copy);
        cairo_scale(cr, width / size.width, height / size.height);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), static_cast<cairo_filter_t>(cairoFilter(interpolation)));
        cairo_paint(cr);
        cairo_destroy(cr);
        if (resampled.size() >= 4) {
            cairo_surface_destroy(resampled.front().surface);
            resampled.erase(resampled.begin());
        }
        resampled.push_back({width, height, interpolation, copy});
        return copy;
    }

    ~Impl()
    {
        for (auto& copy : resampled) {
            cairo_surface_destroy(copy.surface);
        }
        if (surface) {
            cairo_surface_destroy(surface);
        }
        if (svg) {
            g_object_unref(svg);
        }
    }
};

std::string description(ImageError error)
{
    switch (error) {
    case ImageError::notFound:
        return "The picture could not be found.";
    case ImageError::unreadable:
        return "The picture could not be read.";
    case ImageError::unsupportedFormat:
        return "The picture is in a format that cannot be shown.";
    case ImageError::tooLarge:
        return "The picture is too large to be shown.";
    }
    return "The picture could not be shown.";
}

DecodedImage::DecodedImage(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

DecodedImage::~DecodedImage() = default;

std::shared_ptr<const DecodedImage> DecodedImage::failed(ImageError error)
{
    auto impl = std::make_unique<Impl>();
    impl->error = error;
    return std::make_shared<const DecodedImage>(std::move(impl));
}

std::shared_ptr<const DecodedImage> DecodedImage::drawn(cairo_surface_t* surface)
{
    if (!surface) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->surface = surface;
    impl->size = {static_cast<double>(cairo_image_surface_get_width(surface)),
        static_cast<double>(cairo_image_surface_get_height(surface))};
    impl->bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface))
        * static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    return std::make_shared<const DecodedImage>(std::move(impl));
}

Size DecodedImage::size() const
{
    return impl_->size;
}
bool DecodedImage::isVector() const
{
    return impl_->svg != nullptr;
}
std::optional<ImageError> DecodedImage::error() const
{
    return impl_->error;
}
std::size_t DecodedImage::byteCount() const
{
    return impl_->bytes;
}
cairo_surface_t* DecodedImage::surface() const
{
    return impl_->surface;
}
RsvgHandle* DecodedImage::svg() const
{
    return impl_->svg;
}
cairo_surface_t* DecodedImage::resampled(int width, int height, ImageInterpolation interpolation) const
{
    return impl_->resampledSurface(width, height, interpolation);
}

int cairoFilter(ImageInterpolation interpolation)
{
    switch (interpolation) {
    case ImageInterpolation::none:
        return CAIRO_FILTER_NEAREST;
    case ImageInterpolation::low:
        return CAIRO_FILTER_BILINEAR;
    case ImageInterpolation::medium:
        return CAIRO_FILTER_GOOD;
    case ImageInterpolation::high:
        return CAIRO_FILTER_BEST;
    }
    return CAIRO_FILTER_GOOD;
}

namespace {

using Result = std::shared_ptr<const DecodedImage>;

// Cairo wants premultiplied native-endian ARGB; gdk-pixbuf gives straight RGB(A) bytes.
cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf)
{
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    int outStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const guchar* src = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * outStride);
        for (int x = 0; x < width; ++x) {
            const guchar* p = src + x * channels;
            std::uint32_t a = alpha ? p[3] : 255;
            std::uint32_t r = (p[0] * a + 127) / 255;
            std::uint32_t g = (p[1] * a + 127) / 255;
            std::uint32_t b = (p[2] * a + 127) / 255;
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

Result fromPixbuf(GdkPixbuf* pixbuf)
{
    // Whatever the header said, the decoder decides the size it hands back.
    if (!PictureLimits::allows(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf))) {
        return DecodedImage::failed(ImageError::tooLarge);
    }
    GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pixbuf);
    cairo_surface_t* surface = surfaceFromPixbuf(oriented ? oriented : pixbuf);
    if (oriented) {
        g_object_unref(oriented);
    }
    if (!surface) {
        return DecodedImage::failed(ImageError::unreadable);
    }
    return DecodedImage::drawn(surface);
}

Result fromSvg(RsvgHandle* handle, std::size_t documentBytes)
{
    if (!handle) {
        return DecodedImage::failed(ImageError::unreadable);
    }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        // Only a view box: its size stands for the natural size.
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength lw, lh;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lw, &hasHeight, &lh, &hasViewBox, &viewBox);
        w = hasViewBox ? viewBox.width : 100;
        h = hasViewBox ? viewBox.height : 100;
    }
    // The natural size of a drawing comes from its file: keep it finite and
    // within what a picture may be.
    auto natural = [](double length) {
        return std::isfinite(length) && length > 0 ? std::min(length, double(PictureLimits::maxSide)) : 100.0;
    };
    auto impl = std::make_unique<DecodedImage::Impl>();
    impl->svg = handle;
    impl->size = {natural(w), natural(h)};
    impl->bytes = documentBytes;
    return std::make_shared<const DecodedImage>(std::move(impl));
}

bool looksLikeSvg(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && (data[i] == ' ' || data[i] == '\n' || data[i] == '\r' || data[i] == '\t')) {
        ++i;
    }
    auto startsWith = [&](const char* text) {
        std::size_t n = std::strlen(text);
        return size - i >= n && std::memcmp(data + i, text, n) == 0;
    };
    if (startsWith("<svg")) {
        return true;
    }
    if (startsWith("<?xml") || startsWith("<!DOCTYPE svg")) {
        std::size_t window = std::min<std::size_t>(size, 1024);
        std::string head(reinterpret_cast<const char*>(data), window);
        return head.find("<svg") != std::string::npos;
    }
    return false;
}

// What a loader says in its size-prepared signal. Asking for a size of 0 x 0
// there is how gdk-pixbuf's own file-info probe stops an incremental loader.
struct Announcement {
    bool stop = false; // stop at the announcement (probing)
    bool announced = false;
    int width = 0;
    int height = 0;
    bool refused = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* a = static_cast<Announcement*>(data);
    a->announced = true;
    a->width = width;
    a->height = height;
    if (a->stop || !PictureLimits::allows(width, height)) {
        a->refused = !a->stop;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// The size a picture of another raster format announces, read as gdk-pixbuf's
// file-info probe does: its loader is fed the head of the bytes (64 KiB at
// most) until it announces a size, and stops there. A loader that says nothing
// within the head has no size to check, and its picture is not decoded.
struct Probe {
    bool recognised = false;
    std::optional<std::pair<int, int>> size;
};

Probe probe(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t chunk = 4096, head = 64 * 1024;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    Announcement a;
    a.stop = true;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &a);
    std::size_t end = std::min(size, head);
    for (std::size_t at = 0; at < end && !a.announced; at += chunk) {
        if (!gdk_pixbuf_loader_write(loader, data + at, std::min(chunk, end - at), nullptr)) {
            break;
        }
    }
    // Fewer bytes than the loader sniffs for a format are only looked at when it is closed.
    gdk_pixbuf_loader_close(loader, nullptr);
    Probe result;
    if (a.announced) {
        result.size = std::pair{a.width, a.height};
    }
    result.recognised = gdk_pixbuf_loader_get_format(loader) != nullptr;
    g_object_unref(loader);
    return result;
}

// The gdk-pixbuf loader named for a format the header recognised, else none.
const char* loaderName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::png:
        return "png";
    case PictureFormat::jpeg:
        return "jpeg";
    case PictureFormat::gif:
        return "gif";
    case PictureFormat::webp:
        return "webp";
    case PictureFormat::other:
        break;
    }
    return nullptr;
}

// A format recognised by its header goes straight to its loader: an untyped loader sniffs the
// bytes against every format and the content-type database first, which costs several times
// the decoding of a small picture. Others (or a loader that is not installed) are sniffed.
Result decodeRaster(const std::uint8_t* data, std::size_t size, PictureFormat format)
{
    GdkPixbufLoader* loader = nullptr;
    if (const char* name = loaderName(format)) {
        loader = gdk_pixbuf_loader_new_with_type(name, nullptr);
    }
    if (!loader) {
        loader = gdk_pixbuf_loader_new();
    }
    // The header was checked; should the loader announce more after all, it stops there.
    Announcement a;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &a);
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, data, size, &error);
    ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
    Result result;
    if (a.refused) {
        result = DecodedImage::failed(ImageError::tooLarge);
    } else if (ok) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
            result = fromPixbuf(pixbuf);
        }
    }
    if (!result) {
        bool unknown = error && error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
        result = DecodedImage::failed(unknown ? ImageError::unsupportedFormat : ImageError::unreadable);
    }
    if (error) {
        g_error_free(error);
    }
    g_object_unref(loader);
    return result;
}

} // namespace

Result decodeImage(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0) {
        return DecodedImage::failed(ImageError::unreadable);
    }
    if (looksLikeSvg(data, size)) {
        GError* error = nullptr;
        RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &error);
        if (error) {
            g_error_free(error);
            return DecodedImage::failed(ImageError::unreadable);
        }
        return fromSvg(handle, size);
    }
    // A small file can announce an enormous picture: refuse it before any
    // pixel is decoded. (A decoder asked for a size of 0 x 0 may read that as
    // "do not scale", so the size is read from the header here.)
    PictureHeader header = readPictureHeader(data, size);
    if (header.format != PictureFormat::other) {
        if (!header.width || !header.height || *header.width == 0 || *header.height == 0) {
            return DecodedImage::failed(ImageError::unreadable);
        }
        if (!PictureLimits::allows(*header.width, *header.height)) {
            return DecodedImage::failed(ImageError::tooLarge);
        }
    } else {
        Probe p = probe(data, size);
        if (!p.recognised) {
            return DecodedImage::failed(ImageError::unsupportedFormat);
        }
        if (!p.size || p.size->first <= 0 || p.size->second <= 0) {
            return DecodedImage::failed(ImageError::unreadable);
        }
        if (!PictureLimits::allows(p.size->first, p.size->second)) {
            return DecodedImage::failed(ImageError::tooLarge);
        }
    }
    return decodeRaster(data, size, header.format);
}

} // namespace platform::ui
