#pragma once

// A plain GTK 4 player of a clip, the peer of the program's screensaver video: playbin into an
// appsink of BGRA frames, each frame a texture over the buffer's own memory in a GtkPicture
// (content fit "cover") in an undecorated window of the screen's size over black, the clip looped
// by a flushing seek to its start at each end. The screensaver benchmark plays it in its own
// process; plain_gtk_player (PlainGtkPlayer.cpp) runs it alone beside the program.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtk/gtk.h>

#include <mutex>
#include <utility>

namespace benchsupport {

class PlainPlayer {
public:
    explicit PlainPlayer(const char* clip)
    {
        gtk_init();
        static const bool styled = [] {
            GtkCssProvider* css = gtk_css_provider_new();
            gtk_css_provider_load_from_data(css, "window.plain-player { background: black; }", -1);
            gtk_style_context_add_provider_for_display(
                gdk_display_get_default(), GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            g_object_unref(css);
            return true;
        }();
        (void)styled;
        window_ = gtk_window_new();
        g_object_ref_sink(window_);
        gtk_widget_add_css_class(window_, "plain-player");
        gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
        picture_ = gtk_picture_new();
        gtk_picture_set_content_fit(GTK_PICTURE(picture_), GTK_CONTENT_FIT_COVER);
        gtk_picture_set_can_shrink(GTK_PICTURE(picture_), TRUE);
        gtk_window_set_child(GTK_WINDOW(window_), picture_);
        // The monitor's size: without a window manager nothing makes a window full screen.
        GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
        if (auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0))) {
            GdkRectangle geometry{};
            gdk_monitor_get_geometry(monitor, &geometry);
            gtk_window_set_default_size(GTK_WINDOW(window_), geometry.width, geometry.height);
            g_object_unref(monitor);
        }
        gtk_window_fullscreen(GTK_WINDOW(window_));
        gtk_window_present(GTK_WINDOW(window_));

        gst_init(nullptr, nullptr);
        playbin_ = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr);
        g_object_set(sink, "caps", caps, "max-buffers", 1, "drop", TRUE, "qos", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* appsink, gpointer self) {
            static_cast<PlainPlayer*>(self)->arrived(gst_app_sink_pull_sample(appsink));
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gchar* uri = g_filename_to_uri(clip, nullptr, nullptr);
        g_object_set(playbin_, "video-sink", sink, "uri", uri, nullptr);
        g_free(uri);
        GstBus* bus = gst_element_get_bus(playbin_);
        busWatch_ = gst_bus_add_watch(
            bus,
            [](GstBus*, GstMessage* message, gpointer self) -> gboolean {
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
                    gst_element_seek_simple(
                        static_cast<PlainPlayer*>(self)->playbin_, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
                return G_SOURCE_CONTINUE;
            },
            this);
        gst_object_unref(bus);
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
    }

    ~PlainPlayer()
    {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
        g_source_remove(busWatch_);
        if (idle_)
            g_source_remove(idle_);
        if (latest_)
            gst_buffer_unref(latest_);
        gtk_window_destroy(GTK_WINDOW(window_));
        g_object_unref(window_);
    }

    PlainPlayer(const PlainPlayer&) = delete;
    PlainPlayer& operator=(const PlainPlayer&) = delete;

    GtkWidget* picture() const { return picture_; }

private:
    // Streaming thread: keep the newest picture, wake the main loop once. The sample goes back at
    // once (the appsink reuses it); its buffer and format are kept.
    void arrived(GstSample* sample)
    {
        if (!sample)
            return;
        GstVideoInfo info;
        const bool known = gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
        GstBuffer* buffer = gst_buffer_ref(gst_sample_get_buffer(sample));
        gst_sample_unref(sample);
        if (!known) {
            gst_buffer_unref(buffer);
            return;
        }
        std::lock_guard lock(mutex_);
        if (latest_)
            gst_buffer_unref(latest_);
        latest_ = buffer;
        latestInfo_ = info;
        if (!idle_)
            idle_ = g_idle_add(
                [](gpointer self) -> gboolean {
                    static_cast<PlainPlayer*>(self)->show();
                    return G_SOURCE_REMOVE;
                },
                this);
    }

    void show()
    {
        GstBuffer* buffer = nullptr;
        GstVideoInfo info;
        {
            std::lock_guard lock(mutex_);
            buffer = std::exchange(latest_, nullptr);
            info = latestInfo_;
            idle_ = 0;
        }
        if (!buffer)
            return;
        auto* frame = new GstVideoFrame;
        if (gst_video_frame_map(frame, &info, buffer, GST_MAP_READ)) {
            const auto stride = static_cast<gsize>(GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0));
            GBytes* bytes = g_bytes_new_with_free_func(
                GST_VIDEO_FRAME_PLANE_DATA(frame, 0), stride * static_cast<gsize>(GST_VIDEO_FRAME_HEIGHT(frame)),
                [](gpointer data) {
                    auto* mapped = static_cast<GstVideoFrame*>(data);
                    gst_video_frame_unmap(mapped);
                    delete mapped;
                },
                frame);
            GdkTexture* texture = gdk_memory_texture_new(
                GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame), GDK_MEMORY_B8G8R8A8, bytes, stride);
            g_bytes_unref(bytes);
            gtk_picture_set_paintable(GTK_PICTURE(picture_), GDK_PAINTABLE(texture));
            g_object_unref(texture);
        } else {
            delete frame;
        }
        gst_buffer_unref(buffer);
    }

    GtkWidget* window_ = nullptr;
    GtkWidget* picture_ = nullptr;
    GstElement* playbin_ = nullptr;
    guint busWatch_ = 0;
    std::mutex mutex_;
    GstBuffer* latest_ = nullptr;
    GstVideoInfo latestInfo_{};
    guint idle_ = 0;
};

} // namespace benchsupport
