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
