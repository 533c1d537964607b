#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "testsupport/gtk/XServer.h"

namespace testsupport::gtk {

// A headless Wayland compositor of a test's own, as a store's session runs one: weston (its
// desktop shell), cage (the kiosk compositor: the newest window in front, filling the output) or
// sway (a wlroots desktop whose windows all float as on a desktop; the one of the three that lets a
// test type: weston and cage offer no virtual keyboard), with one output of the size asked for
// (1920 x 1080 unless told; cage 720 x 1280). Its output is drawn on the CPU, so screenshots hold
// what a screen would show. cage 0.1.4 sets no size on a headless output (wlroots makes it
// 1280 x 720; turned, 720 x 1280) and offers no output management to set one: for any other size
// its output is a window on an X server of its own (wlroots' X11 back end) sized to the output
// asked for, and its seat then has a pointer (hasPointer). cage and sway refuse to run as root: a
// test that is root runs them as the unprivileged user "vitrane-wayland" (scripts/test.sh makes
// it). The compositor ends with this object, with whatever it started.
class WaylandCompositor {
public:
    enum class Kind { weston, cage, sway };
    struct OutputSize {
        int width = 0;
        int height = 0;
    };
    // Null, and `why` says what failed, when it cannot start.
    static std::unique_ptr<WaylandCompositor> start(Kind kind, std::string& why);
    static std::unique_ptr<WaylandCompositor> start(Kind kind, OutputSize output, std::string& why);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    Kind kind() const { return kind_; }
    const char* name() const;
    // What a client needs in its environment to show its windows here and nowhere else: the
    // compositor's runtime folder and socket, GTK held to Wayland, no X display.
    std::map<std::string, std::string> clientEnvironment() const;
    // A PNG file of the output's pixels as the compositor holds them (replaced by the next
    // screenshot); empty when it cannot take one.
    std::string screenshot() const;
    // Whether the compositor's seat offers its clients a pointer (cage on an X server's window).
    bool hasPointer() const { return outputServer_ != nullptr; }
    // A key pressed and released (an XKB key name: "Escape", "space"), through the virtual keyboard
    // to the window that has the keyboard focus; false where the compositor offers none.
    bool pressKey(const std::string& key) const;
    // Where the seat has a pointer (hasPointer): the pointer moved to this place of the output, and
    // there a click of the primary button; false where there is none.
    bool movePointerTo(int x, int y) const;
    bool click(int x, int y) const;

private:
    WaylandCompositor(Kind kind, std::string runtime, std::string socket, int process)
        : kind_(kind)
        , runtime_(std::move(runtime))
        , socket_(std::move(socket))
        , process_(process)
    {
    }
    Kind kind_;
    std::string runtime_;
    std::string socket_;
    int process_;
    // cage's output window's server.
    std::unique_ptr<XServer> outputServer_;
};

} // namespace testsupport::gtk
