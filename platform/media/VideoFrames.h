// The picture a video host shows: decoded frames, mapped for reading, and the paintable that draws
// the current one. Private to the video host.
#pragma once

#include <gdk/gdk.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>

#include "platform/gtk/GObjectPtr.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::media {

// The size a picture is meant to be seen at (pixels may not be square).
ui::Size displaySizeOf(const GstVideoInfo& info);

// One decoded picture, mapped for reading; its memory lives as long as this does. It keeps only
// the picture's buffer: the appsink reuses its sample objects (a new format is set on the same
// sample when a clip restarts or loops), so a sample held here would not be writable then.
struct Frame {
    GstVideoFrame video{};
    bool mapped = false;

    // Takes the sample and lets go of it before returning.
    explicit Frame(GstSample* sample)
    {
        GstVideoInfo info;
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        // The mapped frame holds a reference to the buffer of its own.
        mapped = caps && buffer && gst_video_info_from_caps(&info, caps)
            && GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRA
            && gst_video_frame_map(&video, &info, buffer, GST_MAP_READ);
        gst_sample_unref(sample);
    }
    ~Frame()
    {
        if (mapped) {
            gst_video_frame_unmap(&video);
        }
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    int width() const { return GST_VIDEO_FRAME_WIDTH(&video); }
    int height() const { return GST_VIDEO_FRAME_HEIGHT(&video); }
    int stride() const { return GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0); }
    guint8* pixels() const { return static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0)); }
    // The size the picture is meant to be seen at.
    ui::Size displaySize() const { return displaySizeOf(video.info); }
};

// One paintable for the whole play; each frame shown only invalidates its contents.
gtk::GObjectPtr<GdkPaintable> makeVideoFrames();

// The frame the paintable shows (none: nothing).
const Frame* frameOf(GdkPaintable* paintable);

// Shows `frame` (or nothing).
void showFrame(GdkPaintable* paintable, const std::shared_ptr<Frame>& frame);

} // namespace platform::media
