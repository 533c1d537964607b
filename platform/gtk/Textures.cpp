#include "platform/gtk/Textures.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/render/BitmapImpl.h"

namespace platform::gtk {

GdkTexture* textureFromBitmap(const ui::Bitmap& bitmap)
{
    return textureFromBitmap(bitmap, bitmap.width(), bitmap.height());
}

GdkTexture* textureFromBitmap(const ui::Bitmap& bitmap, int width, int height)
{
    width = std::clamp(width, 0, bitmap.width());
    height = std::clamp(height, 0, bitmap.height());
    cairo_surface_t* surface = bitmap.impl()->surface;
    cairo_surface_flush(surface);
    auto* keep = new ui::Bitmap(bitmap);
    int stride = cairo_image_surface_get_stride(surface);
    GBytes* bytes = g_bytes_new_with_free_func(
        cairo_image_surface_get_data(surface), static_cast<gsize>(stride) * static_cast<gsize>(height),
        [](gpointer data) { delete static_cast<ui::Bitmap*>(data); }, keep);
    // Cairo's ARGB32 is GDK's default memory format: premultiplied, native byte order.
    GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, static_cast<gsize>(stride));
    g_bytes_unref(bytes);
    return texture;
}

namespace {

// The pixels a drawing node shows, for as long as its recorded drawing lives: the bitmap, and a
// surface over its top-left part. The recording holds them through a raster source pattern and
// its copies, each counted, rather than through the surface itself: cairo keeps a snapshot of a
// surface a recording paints from, and copies the surface's pixels into the snapshot when the
// surface goes, even when the recording went first and nothing will read them. A tile's pixels do
// not change while it is shown, so the pattern's snapshot is the pattern.
struct HeldPixels {
    ui::Bitmap bitmap;
    cairo_surface_t* part = nullptr;
    int holders = 1;

    ~HeldPixels() { cairo_surface_destroy(part); }
};

cairo_pattern_t* heldPixelsPattern(const ui::Bitmap& bitmap, int width, int height)
{
    cairo_surface_t* own = bitmap.impl()->surface;
    cairo_surface_flush(own);
    // The top-left part alone, so that the edges stretch as a texture's of that size would.
    auto* held = new HeldPixels{bitmap,
        cairo_image_surface_create_for_data(cairo_image_surface_get_data(own), CAIRO_FORMAT_ARGB32, width, height,
            cairo_image_surface_get_stride(own))};
    cairo_pattern_t* pattern = cairo_pattern_create_raster_source(held, CAIRO_CONTENT_COLOR_ALPHA, width, height);
    cairo_raster_source_pattern_set_acquire(
        pattern,
        [](cairo_pattern_t*, void* data, cairo_surface_t*, const cairo_rectangle_int_t*) {
            return cairo_surface_reference(static_cast<HeldPixels*>(data)->part);
        },
        [](cairo_pattern_t*, void*, cairo_surface_t* surface) { cairo_surface_destroy(surface); });
    cairo_raster_source_pattern_set_snapshot(pattern, [](cairo_pattern_t*, void*) { return CAIRO_STATUS_SUCCESS; });
    cairo_raster_source_pattern_set_copy(pattern, [](cairo_pattern_t*, void* data, const cairo_pattern_t*) {
        ++static_cast<HeldPixels*>(data)->holders;
        return CAIRO_STATUS_SUCCESS;
    });
    cairo_raster_source_pattern_set_finish(pattern, [](cairo_pattern_t*, void* data) {
        auto* held = static_cast<HeldPixels*>(data);
        if (--held->holders == 0) {
            delete held;
        }
    });
    return pattern;
}

} // namespace

GskRenderNode* drawingNodeFromBitmap(const ui::Bitmap& bitmap, int width, int height, const graphene_rect_t& bounds)
{
    width = std::clamp(width, 0, bitmap.width());
    height = std::clamp(height, 0, bitmap.height());
    GskRenderNode* node = gsk_cairo_node_new(&bounds);
    if (width == 0 || height == 0 || !(bounds.size.width > 0) || !(bounds.size.height > 0)) {
        return node;
    }
    cairo_t* cr = gsk_cairo_node_get_draw_context(node);
    cairo_pattern_t* pattern = heldPixelsPattern(bitmap, width, height);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, width / bounds.size.width, height / bounds.size.height);
    cairo_matrix_translate(&matrix, -bounds.origin.x, -bounds.origin.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    return node;
}

ui::Bitmap bitmapFromTexture(GdkTexture* texture)
{
    if (!texture) {
        return {};
    }
    ui::Bitmap bitmap(gdk_texture_get_width(texture), gdk_texture_get_height(texture));
    cairo_surface_t* surface = bitmap.impl()->surface;
    cairo_surface_flush(surface);
    gdk_texture_download(
        texture, cairo_image_surface_get_data(surface), static_cast<gsize>(cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
    return bitmap;
}

} // namespace platform::gtk
