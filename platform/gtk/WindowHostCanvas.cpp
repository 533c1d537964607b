#include "platform/gtk/WindowHostImpl.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/gtk/Textures.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

namespace {

// The render node of a tile of the kept drawing, at its place in points: a drawing node for the
// cairo renderer (see drawingNodeFromBitmap), a texture for a GL renderer, which uploads a texture
// once and forgets it with the texture, where it would show a drawing node at a freed one's
// address with the freed one's pixels (a tile of an earlier frame or window).
GskRenderNode* tileNode(const ui::RetainedCanvas::Tile& tile, double scale, bool drawnWithCairo)
{
    const graphene_rect_t bounds
        = GRAPHENE_RECT_INIT(static_cast<float>(tile.x / scale), static_cast<float>(tile.y / scale),
            static_cast<float>(tile.width / scale), static_cast<float>(tile.height / scale));
    if (drawnWithCairo) {
        return drawingNodeFromBitmap(tile.bitmap, tile.width, tile.height, bounds);
    }
    GObjectPtr<GdkTexture> texture
        = GObjectPtr<GdkTexture>::adopt(textureFromBitmap(tile.bitmap, tile.width, tile.height));
    return gsk_texture_node_new(texture.get(), &bounds);
}

GskTransform* toGsk(const ui::AffineTransform& transform)
{
    if (transform.a == 1 && transform.b == 0 && transform.c == 0 && transform.d == 1) {
        graphene_point_t offset
            = GRAPHENE_POINT_INIT(static_cast<float>(transform.tx), static_cast<float>(transform.ty));
        return gsk_transform_translate(nullptr, &offset);
    }
    graphene_matrix_t matrix;
    graphene_matrix_init_from_2d(
        &matrix, transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
    return gsk_transform_matrix(nullptr, &matrix);
}

} // namespace

// The views changed: take their new drawing and the new places of native content.
void WindowHost::Impl::viewsChanged()
{
    if (!canvas) {
        return;
    }
    displayList = viewHost->displayList();
    contentDirty = true;
    updatePlacements();
    // Frames from the window's clock: the views move frame after frame.
    accessibility->setNeedsUpdate(tickCallback ? AccessibleLayer::Pace::moving : AccessibleLayer::Pace::resting);
    gtk_widget_queue_draw(canvas);
}

void WindowHost::Impl::canvasSnapshot(GtkSnapshot* snapshot, int width, int height)
{
    if (frameClock && gtk_widget_get_opacity(canvas) > 0) {
        contentDrawnInFrame = gdk_frame_clock_get_frame_counter(frameClock);
    }
    double scale = gtk_widget_get_scale_factor(canvas);
    int pixelWidth = static_cast<int>(std::ceil(width * scale));
    int pixelHeight = static_cast<int>(std::ceil(height * scale));
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        return;
    }
    // Native content hiding all of the canvas (a full-screen video) leaves the views out of the
    // frame, and unpainted until they show again: GTK 4.8's cairo renderer copies a texture
    // into a new surface at each draw, the whole window's at every frame of the video.
    const bool hidden
        = std::any_of(slots.begin(), slots.end(), [&](const Slot& slot) { return hidesCanvas(slot, width, height); });
    if (!hidden
        && (contentDirty || retained.width() != pixelWidth || retained.height() != pixelHeight || tileNodes.empty())) {
        // Only what changed is painted again, into tiles of their own (the textures handed
        // out before may still be on their way to the screen).
        const std::uint64_t painted = retained.update(displayList, pixelWidth, pixelHeight, scale, options.background);
        contentDirty = false;
        if (painted > 0) {
            pixelsPainted += painted;
            ++paints;
        }
    }
    if (!hidden) {
        const auto& tiles = retained.tiles();
        const bool drawnWithCairo = GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(window)));
        if (tileNodes.size() != tiles.size() || tileNodesForCairo != drawnWithCairo) {
            tileNodes.clear();
            tileNodes.resize(tiles.size());
            tileVersions.assign(tiles.size(), 0);
            tileNodesForCairo = drawnWithCairo;
        }
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (!tileNodes[i] || tileVersions[i] != tiles[i].version) {
                tileNodes[i].reset(tileNode(tiles[i], scale, drawnWithCairo));
                tileVersions[i] = tiles[i].version;
            }
        }
    }
    // With native content over the tiles, one opacity node holds both, as they blend together.
    const bool fading = contentOpacity < 1;
    const bool fadingTiles = fading && slots.empty();
    if (fading && !fadingTiles) {
        gtk_snapshot_push_opacity(snapshot, contentOpacity);
    }
    if (!hidden) {
        const auto& tiles = retained.tiles();
        for (std::size_t i = 0; i < tiles.size() && i < tileNodes.size(); ++i) {
            if (fadingTiles) {
                gtk_snapshot_push_opacity(snapshot, contentOpacity);
            }
            gtk_snapshot_append_node(snapshot, tileNodes[i].get());
            if (fadingTiles) {
                gtk_snapshot_pop(snapshot);
            }
        }
    }
    for (auto& slot : slots) {
        gtk_widget_snapshot_child(canvas, slot.slot, snapshot);
    }
    if (fading && !fadingTiles) {
        gtk_snapshot_pop(snapshot);
    }
}

void WindowHost::Impl::canvasAllocate(int width, int height)
{
    allocating = true;
    const ui::Size size{static_cast<double>(width), static_cast<double>(height)};
    viewHost->setSize(size);
    if (size != allocated) {
        allocated = size;
        if (resizedHandler) {
            auto handler = resizedHandler;
            handler(size);
        }
    }
    for (auto& slot : slots) {
        // A new size moves content at once; content that came or went
        // joins or leaves on the next turn.
        auto now = std::find_if(placements.begin(), placements.end(),
            [&](const NativePlacement& candidate) { return candidate.content == slot.content; });
        if (now != placements.end()) {
            slot.placement = *now;
        }
        const NativePlacement& place = slot.placement;
        double left = std::floor(place.visible.minX()), top = std::floor(place.visible.minY());
        int slotWidth = static_cast<int>(std::ceil(place.visible.maxX()) - left);
        int slotHeight = static_cast<int>(std::ceil(place.visible.maxY()) - top);
        // The child sits at its frame, seen from the slot's corner.
        ui::AffineTransform child = ui::AffineTransform::translation(place.frame.minX(), place.frame.minY())
                                        .then(place.transform)
                                        .then(ui::AffineTransform::translation(-left, -top));
        slotPlaceChild(slot.slot, static_cast<int>(std::lround(place.frame.width())),
            static_cast<int>(std::lround(place.frame.height())), toGsk(child));
        graphene_point_t origin = GRAPHENE_POINT_INIT(static_cast<float>(left), static_cast<float>(top));
        gtk_widget_allocate(slot.slot, slotWidth, slotHeight, -1, gsk_transform_translate(nullptr, &origin));
    }
    accessibility->allocate(width, height);
    allocating = false;
}

double WindowHost::contentOpacity() const
{
    return impl_->canvas ? impl_->contentOpacity : 1;
}

void WindowHost::setContentOpacity(double opacity)
{
    if (!impl_->canvas) {
        return;
    }
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    if (opacity == impl_->contentOpacity) {
        return;
    }
    impl_->contentOpacity = opacity;
    // Drawn, the content fades through opacity nodes of the canvas's own snapshot.
    gtk_widget_set_opacity(impl_->canvas, opacity > 0 ? 1 : 0);
    gtk_widget_queue_draw(impl_->canvas);
}

ui::Bitmap WindowHost::screenshot() const
{
    ui::requireMainThread("WindowHost");
    if (!impl_->window || !gtk_widget_get_mapped(GTK_WIDGET(impl_->window))) {
        return {};
    }
    // A window that shows its content at its place inside a full-screen surface is its content.
    GtkWidget* window = impl_->surfaceFrame ? impl_->canvas : GTK_WIDGET(impl_->window);
    int width = gtk_widget_get_width(window), height = gtk_widget_get_height(window);
    int scale = gtk_widget_get_scale_factor(window);
    if (width <= 0 || height <= 0) {
        return {};
    }
    GObjectPtr<GdkPaintable> paintable = GObjectPtr<GdkPaintable>::adopt(gtk_widget_paintable_new(window));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gtk_snapshot_scale(snapshot, static_cast<float>(scale), static_cast<float>(scale));
    gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) {
        return {};
    }
    graphene_rect_t viewport
        = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width * scale), static_cast<float>(height * scale));
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(impl_->window));
    auto texture = GObjectPtr<GdkTexture>::adopt(gsk_renderer_render_texture(renderer, node, &viewport));
    gsk_render_node_unref(node);
    return bitmapFromTexture(texture.get());
}

} // namespace platform::gtk
