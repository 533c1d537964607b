#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphics/Geometry.h"

namespace platform::gtk {

// A display as the program names it: a number that stays the same while the monitor stays
// connected (a monitor that goes and comes back gets a new one).
using DisplayID = std::uint32_t;

// One screen the program can put windows on.
struct Screen {
    // None for a screen the platform cannot number.
    std::optional<DisplayID> displayID;
    // Where the screen lies on the desktop, in points.
    ui::Rect frame;
    // The connector it hangs on ("eDP-1", "HDMI-1", ...); empty when unknown.
    std::string connector;

    bool operator==(const Screen&) const = default;
};

// True for the connectors of a computer's own panel: names starting "eDP", "LVDS" or "DSI".
bool isBuiltInConnector(std::string_view connector);

// The displays and screens of the machine. Main thread only.
class DisplayProvider {
public:
    static constexpr std::size_t maximumActiveDisplays = 16;

    virtual ~DisplayProvider() = default;

    // The active displays in the platform's order, at most 16; none when the platform cannot list
    // them (it prints why on the standard output).
    virtual std::optional<std::vector<DisplayID>> activeDisplayIDs() = 0;
    // Whether the display stands for the computer's built-in one: the computer's own panel (by its
    // connector: eDP, LVDS or DSI), or, on a machine without such a panel, the primary monitor.
    virtual bool isBuiltIn(DisplayID display) = 0;
    // The screens in the platform's order; the first one is the main screen.
    virtual std::vector<Screen> screens() = 0;

    // The first active display that is built in; none when there is none or no list.
    std::optional<DisplayID> builtInDisplayID();
    // The first screen carrying the identifier.
    std::optional<Screen> screen(DisplayID display);
    // The first screen; none without screens.
    std::optional<Screen> mainScreen();

    // The toolkit's monitors: identifiers kept on each monitor object, built in by connector name
    // (else the primary monitor).
    // Without a display every list is empty and the active list is none.
    static std::shared_ptr<DisplayProvider> system();
};

// The toolkit's monitor (a GdkMonitor*) carrying the identifier; null when none does. For the
// window host.
void* nativeMonitor(DisplayID display);

} // namespace platform::gtk
