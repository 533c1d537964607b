// The paintable that shows a video's decoded frames as textures over their own memory.
#include "platform/media/VideoFrames.h"

#include <gtk/gtk.h>

#include <cmath>
#include <new>

namespace platform::media {

using gtk::GObjectPtr;

ui::Size displaySizeOf(const GstVideoInfo& info)
{
    double aspect = info.par_d > 0 && info.par_n > 0 ? static_cast<double>(info.par_n) / info.par_d : 1.0;
    return {GST_VIDEO_INFO_WIDTH(&info) * aspect, static_cast<double>(GST_VIDEO_INFO_HEIGHT(&info))};
}

namespace {

// A texture over the frame's own memory, no copy made. The video is opaque, so its pixels are the
// same premultiplied: the format renderers take as it is, where a straight-alpha one is converted
// first (GL uploads it as it lies; the cairo renderer of GTK 4.8 converts every texture into a
// surface of its own at each draw, a small cost at a clip's size).
GdkTexture* textureOf(const std::shared_ptr<Frame>& frame)
{
    auto* keep = new std::shared_ptr<Frame>(frame);
    GBytes* bytes = g_bytes_new_with_free_func(
        frame->pixels(), static_cast<gsize>(frame->stride()) * static_cast<gsize>(frame->height()),
        [](gpointer data) { delete static_cast<std::shared_ptr<Frame>*>(data); }, keep);
    GdkTexture* texture = gdk_memory_texture_new(
        frame->width(), frame->height(), GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes, static_cast<gsize>(frame->stride()));
    g_bytes_unref(bytes);
    return texture;
}

// The picture's paintable: the frame shown, as a texture over the decoded buffer. One paintable
// for the whole play, each frame only invalidating its contents, so a new frame redraws the
// picture without laying the window out again (a new paintable would).
struct VitraneVideoFrames {
    GObject parent;
    std::shared_ptr<Frame> frame; // none: nothing to show
    GObjectPtr<GdkTexture> texture; // made from the frame when first drawn
};
struct VitraneVideoFramesClass {
    GObjectClass parent;
};

void videoFramesPaintableInit(GdkPaintableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(VitraneVideoFrames, vitrane_video_frames, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(GDK_TYPE_PAINTABLE, videoFramesPaintableInit))

VitraneVideoFrames* asFrames(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, vitrane_video_frames_get_type(), VitraneVideoFrames);
}

void videoFramesSnapshot(GdkPaintable* paintable, GdkSnapshot* gdkSnapshot, double width, double height)
{
    auto* self = asFrames(paintable);
    if (!self->frame || width <= 0 || height <= 0) {
        return;
    }
    if (!self->texture) {
        self->texture = GObjectPtr<GdkTexture>::adopt(textureOf(self->frame));
    }
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(width), static_cast<float>(height));
    gtk_snapshot_append_texture(GTK_SNAPSHOT(gdkSnapshot), self->texture.get(), &bounds);
}

GdkPaintable* videoFramesCurrentImage(GdkPaintable* paintable)
{
    auto* self = asFrames(paintable);
    if (!self->frame) {
        return gdk_paintable_new_empty(0, 0);
    }
    if (!self->texture) {
        self->texture = GObjectPtr<GdkTexture>::adopt(textureOf(self->frame));
    }
    return GDK_PAINTABLE(g_object_ref(self->texture.get()));
}

// The size the picture is meant to be seen at.
int videoFramesWidth(GdkPaintable* paintable)
{
    const Frame* frame = frameOf(paintable);
    return frame ? static_cast<int>(std::lround(frame->displaySize().width)) : 0;
}

int videoFramesHeight(GdkPaintable* paintable)
{
    const Frame* frame = frameOf(paintable);
    return frame ? static_cast<int>(std::lround(frame->displaySize().height)) : 0;
}

void videoFramesPaintableInit(GdkPaintableInterface* iface)
{
    iface->snapshot = videoFramesSnapshot;
    iface->get_current_image = videoFramesCurrentImage;
    iface->get_intrinsic_width = videoFramesWidth;
    iface->get_intrinsic_height = videoFramesHeight;
}

void videoFramesFinalize(GObject* object)
{
    auto* self = asFrames(object);
    self->frame.~shared_ptr();
    self->texture.~GObjectPtr();
    G_OBJECT_CLASS(vitrane_video_frames_parent_class)->finalize(object);
}

void vitrane_video_frames_class_init(VitraneVideoFramesClass* cls)
{
    G_OBJECT_CLASS(cls)->finalize = videoFramesFinalize;
}

void vitrane_video_frames_init(VitraneVideoFrames* self)
{
    new (&self->frame) std::shared_ptr<Frame>();
    new (&self->texture) GObjectPtr<GdkTexture>();
}

} // namespace

const Frame* frameOf(GdkPaintable* paintable)
{
    return asFrames(paintable)->frame.get();
}

GObjectPtr<GdkPaintable> makeVideoFrames()
{
    return GObjectPtr<GdkPaintable>::adopt(GDK_PAINTABLE(g_object_new(vitrane_video_frames_get_type(), nullptr)));
}

// Shows `frame` (or nothing).
void showFrame(GdkPaintable* paintable, const std::shared_ptr<Frame>& frame)
{
    auto* self = asFrames(paintable);
    const Frame* old = frameOf(paintable);
    if (!old && !frame) {
        return;
    }
    const bool resized = !old || !frame || old->displaySize().width != frame->displaySize().width
        || old->displaySize().height != frame->displaySize().height;
    self->frame = frame;
    self->texture = nullptr;
    if (resized) {
        gdk_paintable_invalidate_size(paintable);
    }
    gdk_paintable_invalidate_contents(paintable);
}

} // namespace platform::media
