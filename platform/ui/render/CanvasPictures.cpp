#include "platform/ui/render/CanvasPictures.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <utility>

#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/render/BitmapImpl.h"
#include "platform/ui/render/Painter.h"

namespace platform::ui {

namespace {

// Pixels painted for a canvas are kept within this many on a side.
constexpr double largestRasterSide = 4096;
constexpr std::size_t keptPictures = 16;
constexpr int phasesPerPixel = 4;

struct PictureKey {
    std::shared_ptr<const DecodedImage> source;
    bool isTemplate = false;
    Color tint;
    int width = 0;
    int height = 0;
    bool turned = false; // a negative scale turns the picture half round

    bool operator==(const PictureKey& other) const
    {
        return source == other.source && isTemplate == other.isTemplate && width == other.width
            && height == other.height && turned == other.turned && (!isTemplate || tint == other.tint);
    }
};

// Most recently used first.
std::deque<std::pair<PictureKey, std::shared_ptr<const DecodedImage>>>& keptPictureRasters()
{
    static std::deque<std::pair<PictureKey, std::shared_ptr<const DecodedImage>>> kept;
    return kept;
}

// The painter's pixels as a picture, sharing them.
std::shared_ptr<const DecodedImage> pictureOf(const Bitmap& bitmap)
{
    if (bitmap.isEmpty()) {
        return nullptr;
    }
    return DecodedImage::drawn(cairo_surface_reference(bitmap.impl()->surface));
}

std::shared_ptr<const DecodedImage> renderPicture(const PictureKey& key, double density)
{
    const Size size{key.width / density, key.height / density};
    DisplayList list;
    if (key.turned) {
        list.add(DisplayList::PushTransform{
            AffineTransform::scale(-1, -1).then(AffineTransform::translation(size.width, size.height))});
    }
    list.add(DisplayList::Image{key.source, Rect({0, 0}, size),
        key.isTemplate ? std::optional<Color>(key.tint) : std::nullopt, ImageInterpolation::high});
    if (key.turned) {
        list.add(DisplayList::Pop{});
    }
    Bitmap bitmap(key.width, key.height);
    Painter::paint(list, bitmap, density);
    return pictureOf(bitmap);
}

// Each of a pixel's four bytes times factor / 255, rounded, two bytes at a time.
std::uint32_t scaledBytes(std::uint32_t pixel, std::uint32_t factor)
{
    std::uint32_t low = (pixel & 0x00ff00ffu) * factor + 0x00800080u;
    low = ((low + ((low >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t high = ((pixel >> 8) & 0x00ff00ffu) * factor + 0x00800080u;
    high = (high + ((high >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return low | high;
}

// Pixels copied to many places. Rows are split into spans that are fully clear (skipped),
// fully opaque (copied) or partly covered (blended), since most of a stamp is one of the first
// two.
class Stamp {
public:
    explicit Stamp(cairo_surface_t* pixels)
        : pixels_(Pixels::of(pixels))
    {
        for (int row = 0; row < pixels_.height; ++row) {
            const std::uint32_t* line = pixels_.row(row);
            const int width = pixels_.width;
            for (int column = 0; column < width;) {
                const std::uint32_t alpha = line[column] >> 24;
                int end = column + 1;
                while (end < width && kindOf(line[end] >> 24) == kindOf(alpha)) {
                    ++end;
                }
                if (alpha != 0) {
                    spans_.push_back({row, column, end, alpha == 255});
                }
                column = end;
            }
        }
    }

    // Draws the stamp over `target` (premultiplied ARGB32) with its top left at (x, y), clipped.
    void over(cairo_surface_t* surface, int x, int y) const
    {
        const Pixels target = Pixels::of(surface);
        for (const Span& span : spans_) {
            const int row = y + span.row;
            const int begin = std::max(x + span.begin, 0), end = std::min(x + span.end, target.width);
            if (row < 0 || row >= target.height || begin >= end) {
                continue;
            }
            const std::uint32_t* in = pixels_.row(span.row) + (begin - x);
            std::uint32_t* out = target.row(row) + begin;
            if (span.opaque) {
                std::copy(in, in + (end - begin), out);
                continue;
            }
            for (int i = 0; i < end - begin; ++i) {
                // Premultiplied: no byte of the sum can pass 255.
                out[i] = in[i] + scaledBytes(out[i], 255 - (in[i] >> 24));
            }
        }
    }

private:
    struct Span {
        int row;
        int begin;
        int end;
        bool opaque;
    };

    // An image surface's pixels, flushed.
    struct Pixels {
        unsigned char* data = nullptr;
        int width = 0;
        int height = 0;
        int stride = 0;

        static Pixels of(cairo_surface_t* surface)
        {
            cairo_surface_flush(surface);
            return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
        }
        std::uint32_t* row(int y) const
        {
            return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        }
    };

    static int kindOf(std::uint32_t alpha) { return alpha == 0 ? 0 : alpha == 255 ? 2 : 1; }

    Pixels pixels_;
    std::vector<Span> spans_;
};

} // namespace

std::optional<CanvasRaster> rasterCanvasPicture(const CanvasSymbol::Picture& picture)
{
    auto source = ImageLoader::load(picture.source);
    if (!source || source->error() || !(source->size().width > 0) || !(source->size().height > 0)) {
        return std::nullopt;
    }
    // Fitted with its own aspect ratio, then scaled about the centre.
    const Rect& area = picture.rect;
    const double fit = std::min(area.width() / source->size().width, area.height() / source->size().height);
    const double width = source->size().width * fit * std::abs(picture.scale);
    const double height = source->size().height * fit * std::abs(picture.scale);
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        return std::nullopt;
    }
    // A very large picture gets fewer pixels per point rather than too many pixels.
    const double density = std::min(canvasRasterDensity, largestRasterSide / std::max(width, height));
    PictureKey key{source, picture.isTemplate, picture.tint, std::max(1, static_cast<int>(std::ceil(width * density))),
        std::max(1, static_cast<int>(std::ceil(height * density))), picture.scale < 0};
    const Rect rect(area.midX() - width / 2, area.midY() - height / 2, width, height);

    auto& kept = keptPictureRasters();
    auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
    } else {
        auto image = renderPicture(key, density);
        if (!image) {
            return std::nullopt;
        }
        kept.emplace_front(std::move(key), std::move(image));
        if (kept.size() > keptPictures) {
            kept.pop_back();
        }
    }
    return CanvasRaster{kept.front().second, rect};
}

namespace {

// Whether every rectangle is of the first one's size.
bool allOneSize(const std::vector<Rect>& rects)
{
    const Size copy = rects.front().size;
    for (const Rect& rect : rects) {
        if (std::abs(rect.size.width - copy.width) > 1e-9 || std::abs(rect.size.height - copy.height) > 1e-9) {
            return false;
        }
    }
    return true;
}

// What one copy covers, from its rectangle's top left, at (sx, sy) times the symbol's size: the
// place of the picture's kept pixels (`picture`, which are drawn at the size it was prepared
// at), or what its fills cover. None for a symbol of other commands, or a picture scaled.
std::optional<Rect> copyExtent(const CanvasSymbol& symbol, double sx, double sy, std::optional<CanvasRaster>& picture)
{
    Rect extent;
    if (const auto* pictured = std::get_if<CanvasSymbol::Picture>(&symbol.commands().front());
        pictured && symbol.commands().size() == 1) {
        if (std::abs(sx - 1) > 1e-9 || std::abs(sy - 1) > 1e-9 || !(picture = rasterCanvasPicture(*pictured))) {
            return std::nullopt;
        }
        extent = picture->rect;
    } else {
        for (const auto& command : symbol.commands()) {
            const auto* fill = std::get_if<CanvasSymbol::Fill>(&command);
            if (!fill) {
                return std::nullopt;
            }
            const Rect covered = fill->path.boundingRect();
            extent = extent.isEmpty() ? covered : extent.unionWith(covered);
        }
        extent = Rect(extent.minX() * sx, extent.minY() * sy, extent.width() * sx, extent.height() * sy);
    }
    return extent;
}

// What all the copies cover, to whole points at the edges: the painter puts pictures on whole
// pixels, and so the copies stay where they were meant to be at whole-number screen scales.
Rect copiesArea(const std::vector<Rect>& rects, const Rect& extent)
{
    Rect area;
    for (const Rect& rect : rects) {
        const Rect covered = extent.offsetBy(rect.origin.x, rect.origin.y);
        area = area.isEmpty() ? covered : area.unionWith(covered);
    }
    return Rect(std::floor(area.minX()), std::floor(area.minY()), std::ceil(area.maxX()) - std::floor(area.minX()),
        std::ceil(area.maxY()) - std::floor(area.minY()));
}

} // namespace

std::optional<CanvasRaster> rasterCanvasCopies(const CanvasSymbol& symbol, const std::vector<Rect>& rects)
{
    const Size size = symbol.size();
    if (rects.empty() || symbol.commands().empty() || !(size.width > 0) || !(size.height > 0)) {
        return std::nullopt;
    }
    if (!allOneSize(rects)) {
        return std::nullopt;
    }
    const Size copy = rects.front().size;
    const double density = canvasRasterDensity;
    const double sx = copy.width / size.width, sy = copy.height / size.height;

    // A picture is stamped from its kept pixels (drawn at the size it was prepared at), at whole
    // pixels; fills are rendered once for each quarter-pixel position they land at.
    std::optional<CanvasRaster> picture;
    const std::optional<Rect> copied = copyExtent(symbol, sx, sy, picture);
    if (!copied) {
        return std::nullopt;
    }
    const Rect extent = *copied; // what one copy covers, from its rectangle's top left
    const Rect area = copiesArea(rects, extent);
    if (area.isEmpty() || !(std::max(area.width(), area.height()) * density <= largestRasterSide)) {
        return std::nullopt;
    }

    const int phases = picture ? 1 : phasesPerPixel;
    // A rendered stamp has a pixel to spare on each side for edges that fall between pixels.
    const int margin = picture ? 0 : 1;
    const int stampWidth = static_cast<int>(std::ceil(extent.width() * density)) + 2 * margin;
    const int stampHeight = static_cast<int>(std::ceil(extent.height() * density)) + 2 * margin;
    std::vector<Bitmap> rendered(static_cast<std::size_t>(phases * phases));
    std::vector<std::optional<Stamp>> stamps(rendered.size());
    const auto stampAt = [&](int phaseX, int phaseY) -> const Stamp& {
        const auto index = static_cast<std::size_t>(phaseY * phases + phaseX);
        if (stamps[index]) {
            return *stamps[index];
        }
        if (picture) {
            stamps[index].emplace(picture->image->surface());
            return *stamps[index];
        }
        DisplayList list;
        const double shiftX = (margin + static_cast<double>(phaseX) / phases) / density - extent.minX();
        const double shiftY = (margin + static_cast<double>(phaseY) / phases) / density - extent.minY();
        list.add(DisplayList::PushTransform{
            AffineTransform::scale(sx, sy).then(AffineTransform::translation(shiftX, shiftY))});
        for (const auto& command : symbol.commands()) {
            const auto& fill = std::get<CanvasSymbol::Fill>(command);
            list.add(DisplayList::Fill{fill.path, fill.color, Rect({0, 0}, size), false});
        }
        list.add(DisplayList::Pop{});
        rendered[index] = Bitmap(stampWidth, stampHeight);
        Painter::paint(list, rendered[index], density);
        stamps[index].emplace(rendered[index].impl()->surface);
        return *stamps[index];
    };

    Bitmap target(
        static_cast<int>(std::ceil(area.width() * density)), static_cast<int>(std::ceil(area.height() * density)));
    cairo_surface_t* surface = target.impl()->surface;
    // A copy landing where one already went (a halo's copies crowd into a few pixels) adds only
    // its edges again; it is drawn once.
    std::unordered_set<std::int64_t> placed;
    for (const Rect& rect : rects) {
        const double x = (rect.minX() + extent.minX() - area.minX()) * density;
        const double y = (rect.minY() + extent.minY() - area.minY()) * density;
        // The nearest of the positions a stamp was rendered for.
        const double stepsX = std::round(x * phases), stepsY = std::round(y * phases);
        const double pixelX = std::floor(stepsX / phases), pixelY = std::floor(stepsY / phases);
        const int phaseX = static_cast<int>(stepsX - pixelX * phases),
                  phaseY = static_cast<int>(stepsY - pixelY * phases);
        if (!placed
                 .insert(
                     static_cast<std::int64_t>(stepsY) * (std::int64_t(1) << 32) + static_cast<std::int64_t>(stepsX))
                 .second) {
            continue;
        }
        stampAt(phaseX, phaseY).over(surface, static_cast<int>(pixelX) - margin, static_cast<int>(pixelY) - margin);
    }
    cairo_surface_mark_dirty(surface);
    return CanvasRaster{
        pictureOf(target), Rect(area.origin, Size{target.width() / density, target.height() / density})};
}

} // namespace platform::ui
