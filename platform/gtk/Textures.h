#pragma once

// Pixels between the UI runtime and GDK. Internal to the hosts: sources only.

#include <gdk/gdk.h>

#include "platform/ui/render/Bitmap.h"

namespace platform::gtk {

// A texture over the bitmap's pixels, sharing them (the texture keeps the
// bitmap alive). The bitmap must not be painted on afterwards.
GdkTexture* textureFromBitmap(const ui::Bitmap& bitmap);

// A copy of a texture's pixels; an empty bitmap for no texture.
ui::Bitmap bitmapFromTexture(GdkTexture* texture);

} // namespace platform::gtk
