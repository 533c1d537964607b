#pragma once

// Pixels between the UI runtime and GDK. Internal to the hosts: sources only.

#include <gdk/gdk.h>
#include <gsk/gsk.h>

#include "platform/ui/render/Bitmap.h"

namespace platform::gtk {

// A texture over the bitmap's pixels, sharing them (the texture keeps the
// bitmap alive). The bitmap must not be painted on afterwards.
GdkTexture* textureFromBitmap(const ui::Bitmap& bitmap);
// The same over the bitmap's top-left width x height pixels.
GdkTexture* textureFromBitmap(const ui::Bitmap& bitmap, int width, int height);

// A render node that draws the bitmap's top-left width x height pixels over `bounds` (points),
// sharing them (the node keeps the bitmap alive). The bitmap must not be painted on afterwards.
// GTK 4.8's cairo renderer converts a texture's pixels one by one at every draw; a node like this
// one it paints straight from the pixels. Keep the node while the pixels stay the same: the
// renderer finds an unchanged node unchanged and leaves its part of the window alone. For the cairo
// renderer only: a GL renderer may show, for such a node, what it uploaded of an earlier node that
// had the same address.
GskRenderNode* drawingNodeFromBitmap(const ui::Bitmap& bitmap, int width, int height, const graphene_rect_t& bounds);

// A copy of a texture's pixels; an empty bitmap for no texture.
ui::Bitmap bitmapFromTexture(GdkTexture* texture);

} // namespace platform::gtk
