#include "platform/gtk/Gtk.h"

#include <gtk/gtk.h>

#include <memory>

#include "platform/gtk/InspectorGuard.h"
#include "platform/system/AlertSound.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

namespace {

// The alert sound of a desktop session: the display's bell (the desktop decides whether it
// sounds, flashes or stays quiet).
class DisplayBell final : public AlertSound {
public:
    void play() override
    {
        if (GdkDisplay* display = gdk_display_get_default())
            gdk_display_beep(display);
    }
};

} // namespace

bool initializeGtk()
{
    ui::requireMainThread("GTK");
    // gtk_init_check() may be called again after a failure, but a display that
    // was missing once is not worth asking for on every call.
    static const bool available = [] {
        const bool opened = gtk_init_check();
        if (opened) {
            AlertSound::setCurrent(std::make_shared<DisplayBell>());
            // No window of the program offers the toolkit's inspector to whoever is at the keys.
            keepInspectorKeysClosed();
        }
        return opened;
    }();
    return available;
}

} // namespace platform::gtk
