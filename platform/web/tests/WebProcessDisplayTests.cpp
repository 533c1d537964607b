#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/web/WebHost.h"
#include "platform/web/WebProcessDisplay.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using platform::web::DisplaySetting;
using platform::web::planWebProcessDisplay;

namespace {

// A listening Unix socket at `path`, as a display server leaves one.
class SocketFile {
public:
    explicit SocketFile(const std::filesystem::path& path)
        : descriptor_(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    }
    ~SocketFile() { close(descriptor_); }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

private:
    int descriptor_;
};

} // namespace

// What web processes are handed, for each display and environment: the sockets are real files, as
// WebKit's sandbox binds them.
TEST(WebProcessDisplay, WebProcessesAreHandedADisplayTheyReachOrNoneIsMade)
{
    testsupport::TempFolder temp;
    const auto run = temp.path() / "run";
    const auto other = temp.path() / "session";
    const auto x11 = temp.path() / "x11";
    for (const auto& folder : {run, other, x11})
        std::filesystem::create_directories(folder);
    SocketFile ownSocket(run / "wayland-1");
    SocketFile sessionSocket(other / "wayland-2");
    SocketFile xServer(x11 / "X5");
    std::ofstream(run / "wayland-3") << "not a socket";

    using Kind = DisplaySetting::Kind;
    const std::optional<std::string> unchanged;
    struct Case {
        const char* what;
        Kind kind;
        std::optional<std::string> waylandDisplay;
        std::optional<std::string> x11Display;
        bool reachable;
        std::optional<std::string> handed;
    };
    const Case cases[] = {
        {"a socket in the runtime directory", Kind::wayland, "wayland-1", std::nullopt, true, unchanged},
        {"the default name, with no socket of it", Kind::wayland, std::nullopt, std::nullopt, false, unchanged},
        {"a name with no socket", Kind::wayland, "wayland-9", ":5", false, unchanged},
        {"a file that is no socket", Kind::wayland, "wayland-3", std::nullopt, false, unchanged},
        {"the full path of a socket in the runtime directory", Kind::wayland, (run / "wayland-1").string(),
            std::nullopt, true, "wayland-1"},
        {"the full path of a socket elsewhere", Kind::wayland, (other / "wayland-2").string(), std::nullopt, true,
            "../session/wayland-2"},
        {"the full path of no socket", Kind::wayland, (other / "wayland-9").string(), std::nullopt, false, unchanged},
        {"X11 with a stale Wayland name", Kind::x11, "wayland-9", ":5", true, ""},
        {"X11 with a stale Wayland path", Kind::x11, (other / "wayland-9").string(), ":5", true, ""},
        {"X11 with a live Wayland socket", Kind::x11, "wayland-1", ":5", true, unchanged},
        {"X11 alone", Kind::x11, std::nullopt, ":5", true, unchanged},
        {"X11 with a screen number", Kind::x11, std::nullopt, ":5.0", true, unchanged},
        {"X11 named as a local socket", Kind::x11, std::nullopt, "unix:5", true, unchanged},
        {"an X server without its socket", Kind::x11, "wayland-1", ":6", false, unchanged},
        {"a remote X server", Kind::x11, std::nullopt, "kiosk-host:10.0", true, unchanged},
        {"another back end", Kind::other, "wayland-9", ":6", true, unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plan = planWebProcessDisplay({.kind = c.kind,
            .waylandDisplay = c.waylandDisplay,
            .x11Display = c.x11Display,
            .runtimeDirectory = run,
            .x11SocketDirectory = x11});
        EXPECT_EQ(plan.reachable, c.reachable) << plan.reason;
        EXPECT_EQ(plan.waylandDisplay, c.handed);
        // A change or a refusal always says why.
        EXPECT_EQ(plan.reason.empty(), c.reachable && !c.handed) << plan.reason;
    }
}

// The program's own environment, as web views are made: a stale Wayland name beside the X display
// the tests run on is dropped before the first web process starts, and pages load. Reads what a
// process decides once, so it runs in a process of its own.
TEST(WebProcessEnvironment, AStaleWaylandNameIsDroppedBeforeTheFirstWebView)
{
    if (gdk_display_get_default())
        GTEST_SKIP() << "the display was opened before: run in a process of its own";
    g_setenv("WAYLAND_DISPLAY", "wayland-of-another-session", TRUE);
    auto host = platform::web::WebHost::create();
    ASSERT_TRUE(host) << "no display";
    EXPECT_EQ(g_getenv("WAYLAND_DISPLAY"), nullptr);
    host->loadHtml("<p>shown</p>", "https://example.invalid/");
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !host->isLoading() && host->uri() == "https://example.invalid/"; }, std::chrono::seconds(60)));
}
