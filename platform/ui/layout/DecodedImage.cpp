#include "platform/ui/layout/DecodedImage.h"

#include <cmath>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace platform::ui {

struct DecodedImage::Impl {
    cairo_surface_t* surface = nullptr; // raster, ARGB32 premultiplied
    RsvgHandle* svg = nullptr; // vector
    Size size;
    std::optional<ImageError> error;
    // Copies resampled to the pixel sizes the picture is drawn at, so repeated
    // frames copy pixels instead of filtering them again. Main thread.
    mutable std::vector<std::pair<std::pair<int, int>, cairo_surface_t*>> resampled;

    cairo_surface_t* resampledSurface(int width, int height) const
    {
        for (const auto& [size, copy] : resampled) {
            if (size.first == width && size.second == height) {
                return copy;
            }
        }
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(copy);
        cairo_scale(cr, width / size.width, height / size.height);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (resampled.size() >= 4) {
            cairo_surface_destroy(resampled.front().second);
            resampled.erase(resampled.begin());
        }
        resampled.push_back({{width, height}, copy});
        return copy;
    }

    ~Impl()
    {
        for (auto& entry : resampled) {
            cairo_surface_destroy(entry.second);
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
    }
    return "The picture could not be shown.";
}

DecodedImage::DecodedImage(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

DecodedImage::~DecodedImage() = default;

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
cairo_surface_t* DecodedImage::surface() const
{
    return impl_->surface;
}
RsvgHandle* DecodedImage::svg() const
{
    return impl_->svg;
}
cairo_surface_t* DecodedImage::resampled(int width, int height) const
{
    return impl_->resampledSurface(width, height);
}

namespace {

std::shared_ptr<const DecodedImage> failed(ImageError error)
{
    auto impl = std::make_unique<DecodedImage::Impl>();
    impl->error = error;
    return std::make_shared<const DecodedImage>(std::move(impl));
}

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

std::shared_ptr<const DecodedImage> fromPixbuf(GdkPixbuf* pixbuf)
{
    GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pixbuf);
    cairo_surface_t* surface = surfaceFromPixbuf(oriented ? oriented : pixbuf);
    if (oriented) {
        g_object_unref(oriented);
    }
    if (!surface) {
        return failed(ImageError::unreadable);
    }
    auto impl = std::make_unique<DecodedImage::Impl>();
    impl->surface = surface;
    impl->size = {static_cast<double>(cairo_image_surface_get_width(surface)),
        static_cast<double>(cairo_image_surface_get_height(surface))};
    return std::make_shared<const DecodedImage>(std::move(impl));
}

std::shared_ptr<const DecodedImage> fromSvg(RsvgHandle* handle)
{
    if (!handle) {
        return failed(ImageError::unreadable);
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
    auto natural = [](double length) { return std::isfinite(length) && length > 0 ? std::min(length, 8192.0) : 100.0; };
    auto impl = std::make_unique<DecodedImage::Impl>();
    impl->svg = handle;
    impl->size = {natural(w), natural(h)};
    return std::make_shared<const DecodedImage>(std::move(impl));
}

void refuseHugePictures(GdkPixbufLoader* loader, int width, int height, gpointer)
{
    constexpr double maxSide = 8192, maxPixels = 40e6;
    if (width > maxSide || height > maxSide || static_cast<double>(width) * height > maxPixels) {
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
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

std::shared_ptr<const DecodedImage> decodeBytes(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return failed(ImageError::unreadable);
    }
    if (looksLikeSvg(data, size)) {
        GError* error = nullptr;
        RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &error);
        if (error) {
            g_error_free(error);
            return failed(ImageError::unreadable);
        }
        return fromSvg(handle);
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // A small file can announce an enormous picture: refuse it before any
    // pixel is decoded (asking for a size of 0 makes the loader give up).
    g_signal_connect(loader, "size-prepared", G_CALLBACK(refuseHugePictures), nullptr);
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, data, size, &error);
    ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
    std::shared_ptr<const DecodedImage> result;
    if (ok) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
            result = fromPixbuf(pixbuf);
        }
    }
    if (!result) {
        bool unknown = error && error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
        result = failed(unknown ? ImageError::unsupportedFormat : ImageError::unreadable);
    }
    if (error) {
        g_error_free(error);
    }
    g_object_unref(loader);
    return result;
}

std::shared_ptr<const DecodedImage> decodeFile(const std::string& path)
{
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        bool missing = error && error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_NOENT;
        if (error) {
            g_error_free(error);
        }
        return failed(missing ? ImageError::notFound : ImageError::unreadable);
    }
    auto result = decodeBytes(reinterpret_cast<const std::uint8_t*>(contents), length);
    g_free(contents);
    return result;
}

struct Caches {
    std::unordered_map<std::string, std::shared_ptr<const DecodedImage>> files;
    // Keyed by a hash of the bytes; equal bytes from different buffers share one decoded picture.
    std::unordered_multimap<std::size_t,
        std::pair<std::shared_ptr<const std::vector<std::uint8_t>>, std::shared_ptr<const DecodedImage>>>
        data;
    std::unordered_map<std::string, std::shared_ptr<const DecodedImage>> symbols;
    std::unordered_map<std::string, std::vector<std::uint8_t>> symbolDocuments;
};

Caches& caches()
{
    static Caches c;
    return c;
}

} // namespace

std::shared_ptr<const DecodedImage> ImageLoader::load(const ImageSource& source)
{
    auto& c = caches();
    switch (source.kind) {
    case ImageSource::Kind::file: {
        if (auto it = c.files.find(source.name); it != c.files.end()) {
            return it->second;
        }
        auto image = decodeFile(source.name);
        if (c.files.size() > 512) {
            c.files.clear();
        }
        c.files.emplace(source.name, image);
        return image;
    }
    case ImageSource::Kind::data: {
        if (!source.bytes) {
            return failed(ImageError::unreadable);
        }
        const auto& bytes = *source.bytes;
        std::size_t hash = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        auto [first, last] = c.data.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            const auto& cached = *it->second.first;
            if (it->second.first == source.bytes
                || (cached.size() == bytes.size() && std::memcmp(cached.data(), bytes.data(), bytes.size()) == 0)) {
                return it->second.second;
            }
        }
        auto image = decodeBytes(bytes.data(), bytes.size());
        if (c.data.size() > 512) {
            c.data.clear();
        }
        c.data.emplace(hash, std::pair{source.bytes, image});
        return image;
    }
    case ImageSource::Kind::symbol: {
        if (auto it = c.symbols.find(source.name); it != c.symbols.end()) {
            return it->second;
        }
        auto document = c.symbolDocuments.find(source.name);
        if (document == c.symbolDocuments.end()) {
            return nullptr;
        }
        auto image = decodeBytes(document->second.data(), document->second.size());
        c.symbols.emplace(source.name, image);
        return image;
    }
    case ImageSource::Kind::placeholder:
        return nullptr;
    }
    return nullptr;
}

void ImageLoader::registerSymbol(const std::string& name, std::vector<std::uint8_t> svg)
{
    auto& c = caches();
    c.symbols.erase(name);
    c.symbolDocuments[name] = std::move(svg);
}

void ImageLoader::clearCache()
{
    auto& c = caches();
    c.files.clear();
    c.data.clear();
    c.symbols.clear();
}

} // namespace platform::ui
