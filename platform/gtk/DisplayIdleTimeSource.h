#pragma once

#include <memory>
#include <string>

#include "platform/system/IdleTimeSource.h"

namespace platform::gtk {

// The time since the last input, from whatever the display the toolkit opened can tell:
// - on X11, the X server's own count (the screen-saver extension);
// - on Wayland, GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor) where the
//   session offers it: every program's input counts, as on X11;
// - elsewhere (a kiosk compositor such as cage, where the program is the only one shown), the
//   program's own input: the last key, button, motion, scroll or touch that reached any of its
//   windows, from the moment this source is first asked.
// Decided on the first question, on the main thread, once the toolkit has opened its display.
// `kind` tells which one answers ("x11", "gnome", "windows"; "none" without a display).
class DisplayIdleTimeSource final : public IdleTimeSource {
public:
    DisplayIdleTimeSource();
    ~DisplayIdleTimeSource() override;
    DisplayIdleTimeSource(const DisplayIdleTimeSource&) = delete;
    DisplayIdleTimeSource& operator=(const DisplayIdleTimeSource&) = delete;

    std::optional<double> idleSeconds() override;
    std::string kind();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Input the program took for the user's by its own reading (motion that ended a screensaver):
// counted as input where the program's windows answer for the idle time, whatever the window's
// own count made of the same events, so that what ends a screensaver also ends the idle spell.
void noteUsersInput();

} // namespace platform::gtk
