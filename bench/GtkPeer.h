#pragma once

// Peers written with GTK 4's own widgets: a window of the screen's size shown on the display, whose
// content a benchmark sets or changes, timed as the toolkit does that work for a frame. A change is
// timed while it runs (widgets made, properties set) and then through the layout phase of the
// frame that follows (styles computed, sizes measured, widgets allocated), which is what a view
// host's update does; the wait for the frame clock's turn between the two is not counted, nor the
// paint that follows. The toolkit's frames come at most one a refresh (about 17 ms), so a peer of
// a small change runs a fixed number of iterations.

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace benchsupport {

class GtkLayoutWindow {
public:
    using Clock = std::chrono::steady_clock;

    GtkLayoutWindow(int width, int height, const char* css = nullptr)
    {
        // As the program draws its windows without a GPU.
        g_setenv("GSK_RENDERER", "cairo", TRUE);
        gtk_init();
        if (css) {
            GtkCssProvider* provider = gtk_css_provider_new();
            gtk_css_provider_load_from_data(provider, css, -1);
            gtk_style_context_add_provider_for_display(
                gdk_display_get_default(), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            g_object_unref(provider);
        }
        window_ = gtk_window_new();
        g_object_ref_sink(window_);
        gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
        gtk_widget_set_size_request(window_, width, height);
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
        gtk_window_present(GTK_WINDOW(window_));
        while (!gtk_widget_get_mapped(window_))
            g_main_context_iteration(nullptr, TRUE);
        GdkFrameClock* clock = gtk_widget_get_frame_clock(window_);
        g_signal_connect_after(clock, "update", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
            static_cast<GtkLayoutWindow*>(self)->updated_ = Clock::now();
        }), this);
        g_signal_connect_after(clock, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
            auto* window = static_cast<GtkLayoutWindow*>(self);
            window->laidOut_ = Clock::now();
            ++window->layouts_;
        }), this);
        settle();
    }

    ~GtkLayoutWindow()
    {
        gtk_window_destroy(GTK_WINDOW(window_));
        g_object_unref(window_);
        while (g_main_context_iteration(nullptr, FALSE)) { }
    }

    GtkLayoutWindow(const GtkLayoutWindow&) = delete;
    GtkLayoutWindow& operator=(const GtkLayoutWindow&) = delete;

    GtkWidget* window() const { return window_; }

    // Takes the content down and lets the window show the empty frame (not part of any timing).
    void clear()
    {
        gtk_window_set_child(GTK_WINDOW(window_), nullptr);
        settle();
    }

    // Runs `change` and the layout of the frame that follows; the seconds both took. Ends once that
    // frame is painted.
    double timeLayout(const std::function<void()>& change)
    {
        settle();
        const auto layouts = layouts_;
        const auto began = Clock::now();
        change();
        const auto changed = Clock::now();
        // A frame with its layout phase, also when the change asked for none.
        gdk_frame_clock_request_phase(gtk_widget_get_frame_clock(window_), GDK_FRAME_CLOCK_PHASE_LAYOUT);
        while (layouts_ == layouts)
            g_main_context_iteration(nullptr, TRUE);
        const double seconds = std::chrono::duration<double>(changed - began).count()
            + std::chrono::duration<double>(laidOut_ - std::max(updated_, changed)).count();
        settle();
        return seconds;
    }

private:
    // Runs what is pending. The frame clock runs a frame's phases in one go, so the frame of the
    // last change is painted by the time its layout was seen; a frame still asked for (the
    // toolkit's own) runs here or joins the next change's frame, outside the timed spans.
    void settle()
    {
        while (g_main_context_iteration(nullptr, FALSE)) { }
    }

    GtkWidget* window_ = nullptr;
    Clock::time_point updated_{}, laidOut_{};
    unsigned long layouts_ = 0;
};

} // namespace benchsupport
