#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::web {

// What decides whether WebKit's web processes reach the display the program draws on. WebKit
// starts each one in a sandbox (bubblewrap) that sees of the display only what WebKit binds into
// it, and sets XDG_RUNTIME_DIR there to the program's runtime directory: with the toolkit on
// Wayland, "<runtime directory>/<WAYLAND_DISPLAY, or wayland-0>" (an absolute WAYLAND_DISPLAY is
// appended to the directory too, so the socket it names is never bound); on X11, the X server's
// socket in /tmp/.X11-unix (the sandbox has no network of the program's, so no abstract socket).
// A web process that finds no display ends before it tells WebKit its process id, and WebKit then
// ends the whole program ("readPIDFromPeer: Unexpected short read from PID socket").
struct DisplaySetting {
    enum class Kind { x11, wayland, other };
    // The toolkit's display.
    Kind kind = Kind::other;
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
    std::optional<std::string> x11Display; // DISPLAY
    // GLib's user runtime directory (XDG_RUNTIME_DIR), the one WebKit uses.
    std::filesystem::path runtimeDirectory;
    std::filesystem::path x11SocketDirectory = "/tmp/.X11-unix";
};

// How the environment the web processes inherit must change for them to reach the display, or
// why none can.
struct WebProcessDisplayPlan {
    bool reachable = true;
    // The WAYLAND_DISPLAY web processes get: none leaves it as it is, "" unsets it.
    std::optional<std::string> waylandDisplay;
    // Why it changes, or why no web process can reach the display.
    std::string reason;
};

// On Wayland: a WAYLAND_DISPLAY that names the socket by its full path is named from the runtime
// directory instead (where WebKit binds it; the sandbox resolves ".." as the program does); no
// socket there means no web process can reach the display. On X11: a WAYLAND_DISPLAY that names no
// socket is dropped (the web process goes straight to the X server); no socket of the X server's
// for a local DISPLAY (":N", "unix:N") means no web process can reach it. Other displays (a
// remote X server, another toolkit back end) are left to WebKit.
WebProcessDisplayPlan planWebProcessDisplay(const DisplaySetting& setting);

// Reads the toolkit's display and the environment, applies the plan to the program's environment
// (which every web process inherits) and says why in the log, once. False when no web process
// could reach the display: then no web view may be made, as WebKit would end the program at the
// first. Main thread. Changing the environment is safe only while no other thread reads it: the
// program calls it at its start; WebHost::create calls it before the first web view.
bool prepareWebProcessDisplay();
// The same decision, with why no web process could reach the display (empty when one can).
std::optional<std::string> webProcessDisplayProblem();

} // namespace platform::web
