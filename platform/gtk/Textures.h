#pragma once

// Pixels between the UI runtime and GDK. Internal to the hosts: sources only.

#include <gdk/gdk.h>

#include "platform/ui/render/Bitmap.h"

namespace platform::gtk {

// A texture over the bitmap's pixels, sharing them (the texture keeps the
// bitmap alive). The bitmap must not be painted on afterwards.
GdkTexture* textureFromBitmap(const ui::Bitmap& bitmap);
// The same over the bitmap's top-left width x height pixels.
GdkTexture* textureFromBitmap(const ui::Bitmap& bitmap, int width, int height);

// A copy of a texture's pixels; an empty bitmap for no texture.
ui::Bitmap bitmapFromTexture(GdkTexture* texture);

} // namespace platform::gtk
