#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/gtk/WaylandCompositor.h"
#include "testsupport/gtk/WindowSizeHints.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <gio/gio.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "testsupport/MainLoop.h"

namespace testsupport::gtk {

namespace {

struct Target {
    Display* display = nullptr;
    int x = 0;
    int y = 0;
};

// Where a window point lies on the X screen.
Target locate(platform::gtk::WindowHost& window, platform::ui::Point point)
{
    auto* widget = static_cast<GtkWidget*>(window.nativeWindow());
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return {};
    }
    GdkDisplay* display = gdk_surface_get_display(surface);
    Target target;
    target.display = gdk_x11_display_get_xdisplay(display);
    Window child = 0;
    int scale = gdk_surface_get_scale_factor(surface);
    XTranslateCoordinates(target.display, gdk_x11_surface_get_xid(surface), gdk_x11_display_get_xrootwindow(display),
        static_cast<int>(point.x * scale), static_cast<int>(point.y * scale), &target.x, &target.y, &child);
    return target;
}

void button(platform::gtk::WindowHost& window, platform::ui::Point point, unsigned number)
{
    Target t = locate(window, point);
    if (!t.display) {
        return;
    }
    XTestFakeMotionEvent(t.display, -1, t.x, t.y, CurrentTime);
    XTestFakeButtonEvent(t.display, number, True, CurrentTime);
    XTestFakeButtonEvent(t.display, number, False, CurrentTime);
    XFlush(t.display);
}

// A key the server's keyboard lacks (a letter of another alphabet, a dead key) put on a key code
// that carries nothing, as a keyboard layout with that key would; 0 when none is free.
// Xvfb has a single output: it becomes a monitor on the right half of the wide screen, where a
// second screen beside the first would lie. The toolkit lists monitors that have an output, so
// it sees this one alone.
bool addSecondScreenMonitor()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    const Window root = DefaultRootWindow(display);
    bool added = false;
    if (XRRScreenResources* resources = XRRGetScreenResources(display, root)) {
        if (resources->noutput > 0) {
            RROutput output = resources->outputs[0];
            XRRMonitorInfo monitor{};
            monitor.name = XInternAtom(display, "SECOND", False);
            monitor.primary = True;
            monitor.x = secondScreenOrigin;
            monitor.width = 1920;
            monitor.height = 1080;
            monitor.mwidth = 510;
            monitor.mheight = 287;
            monitor.noutput = 1;
            monitor.outputs = &output;
            XRRSetMonitor(display, root, &monitor);
            XSync(display, False);
            int count = 0;
            if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count)) {
                added = count == 1 && monitors[0].x == secondScreenOrigin;
                XRRFreeMonitors(monitors);
            }
        }
        XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return added;
}

KeyCode spareKeyFor(Display* display, unsigned long keysym)
{
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    if (!map) {
        return 0;
    }
    KeyCode spare = 0;
    // From the top: the low codes are the keys of a real keyboard.
    for (int code = high; code >= low && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) {
            empty = empty && map[(code - low) * perCode + i] == NoSymbol;
        }
        if (empty) {
            spare = static_cast<KeyCode>(code);
        }
    }
    XFree(map);
    if (spare != 0) {
        KeySym symbols[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, spare, 2, symbols, 1);
        XSync(display, False);
    }
    return spare;
}

} // namespace

namespace {

// With VITRANE_TEST_DISPLAY=wayland, a headless weston of the process's own instead of Xvfb (one
// screen only), and GTK held to it.
bool startPrivateCompositor()
{
    std::string why;
    static std::unique_ptr<WaylandCompositor> compositor
        = WaylandCompositor::start(WaylandCompositor::Kind::weston, why);
    if (!compositor) {
        std::fprintf(stderr, "No private Wayland display: %s\n", why.c_str());
        return false;
    }
    for (const auto& [name, value] : compositor->clientEnvironment()) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    return true;
}

// Starts Xvfb with a screen of the given size, points DISPLAY at it and, for a second screen,
// makes the server's one output a RandR monitor on the right half. The layout of the first call
// stays for the process.
bool startPrivateDisplay(PrivateScreens screens)
{
    if (privateDisplayIsWayland()) {
        static const bool running = startPrivateCompositor();
        return running && screens == PrivateScreens::one;
    }
    static const PrivateScreens started = screens;
    static const bool running = [] {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        // The server writes the number of the display it took to descriptor 3.
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
        g_subprocess_launcher_take_fd(launcher, fds[1], 3);
        // A test that crashes takes its server with it.
        g_subprocess_launcher_set_child_setup(
            launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
        GError* error = nullptr;
        const char* size = started == PrivateScreens::secondScreen ? "3840x1080x24" : "1920x1080x24";
        GSubprocess* server = g_subprocess_launcher_spawn(
            launcher, &error, "Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset", nullptr);
        g_object_unref(launcher);
        if (!server) {
            g_error_free(error);
            close(fds[0]);
            return false;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            g_subprocess_force_exit(server);
            g_object_unref(server);
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        static GSubprocess* runningServer = server;
        std::atexit([] { g_subprocess_force_exit(runningServer); });
        return started == PrivateScreens::one || addSecondScreenMonitor();
    }();
    // Tests that need a display alone take the wide one too.
    return running && (screens == PrivateScreens::one || started == screens);
}

} // namespace

bool privateDisplayIsWayland()
{
    const char* display = std::getenv("VITRANE_TEST_DISPLAY");
    return display && std::string_view(display) == "wayland";
}

bool usePrivateDisplay()
{
    return startPrivateDisplay(PrivateScreens::one);
}

bool usePrivateDisplay(PrivateScreens screens)
{
    return startPrivateDisplay(screens);
}

bool presentAndWait(platform::gtk::WindowHost& window, std::chrono::milliseconds deadline)
{
    window.present();
    return runMainLoopUntil([&] { return window.framesDrawn() > 0; }, deadline);
}

bool waitUntilDrawn(platform::gtk::WindowHost& window, std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        std::uint64_t frames = window.framesDrawn();
        // A frame in flight shows within a few refresh intervals.
        bool quiet = !runMainLoopUntil([&] { return window.framesDrawn() != frames; }, std::chrono::milliseconds(150));
        if (quiet && !window.viewHost().needsUpdate()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
    }
}

bool waitForScreenshot(platform::gtk::WindowHost& window, const std::function<bool(const platform::ui::Bitmap&)>& check,
    std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (check(window.screenshot())) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    }
}

void click(platform::gtk::WindowHost& window, platform::ui::Point point)
{
    button(window, point, 1);
}

void rightClick(platform::gtk::WindowHost& window, platform::ui::Point point)
{
    button(window, point, 3);
}

void wheel(platform::gtk::WindowHost& window, platform::ui::Point point, bool down)
{
    button(window, point, down ? 5 : 4);
}

void pressKey(platform::gtk::WindowHost& window, unsigned long keysym)
{
    Target t = locate(window, {0, 0});
    if (!t.display) {
        return;
    }
    KeyCode code = XKeysymToKeycode(t.display, keysym);
    if (code == 0) {
        code = spareKeyFor(t.display, keysym);
    }
    if (code == 0) {
        return;
    }
    XTestFakeKeyEvent(t.display, code, True, CurrentTime);
    XTestFakeKeyEvent(t.display, code, False, CurrentTime);
    XFlush(t.display);
}

void drag(platform::gtk::WindowHost& window, platform::ui::Point from, platform::ui::Point to, int steps)
{
    Target start = locate(window, from);
    if (!start.display) {
        return;
    }
    XTestFakeMotionEvent(start.display, -1, start.x, start.y, CurrentTime);
    XTestFakeButtonEvent(start.display, 1, True, CurrentTime);
    XFlush(start.display);
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(30));
    for (int step = 1; step <= std::max(steps, 1); ++step) {
        double part = static_cast<double>(step) / std::max(steps, 1);
        Target t = locate(window, {from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part});
        XTestFakeMotionEvent(t.display, -1, t.x, t.y, CurrentTime);
        XFlush(t.display);
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(30));
    }
    XTestFakeButtonEvent(start.display, 1, False, CurrentTime);
    XFlush(start.display);
}

namespace {

// A connection of the tests' own to the display, kept for the process. Keys held down do not
// repeat on it, so a key held across a step sends one press.
Display* inputDisplay()
{
    static Display* display = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (opened) {
            XAutoRepeatOff(opened);
            XFlush(opened);
        }
        return opened;
    }();
    return display;
}

} // namespace

bool movePointerTo(int x, int y)
{
    Display* display = inputDisplay();
    if (!display) {
        return false;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    return true;
}

bool sendKey(unsigned long keysym, bool press)
{
    Display* display = inputDisplay();
    if (!display) {
        return false;
    }
    KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) {
        return false;
    }
    XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    XFlush(display);
    return true;
}

bool sendChord(const std::vector<unsigned long>& keysyms)
{
    bool sent = true;
    for (const auto keysym : keysyms)
        sent = sendKey(keysym, true) && sent;
    for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym)
        sent = sendKey(*keysym, false) && sent;
    return sent;
}

const std::vector<KeyChord>& keysThatOpenNoWindow()
{
    static const std::vector<KeyChord> chords{
        {"Control+Shift+I", {XK_Control_L, XK_Shift_L, XK_I}},
        {"Control+Shift+D", {XK_Control_L, XK_Shift_L, XK_D}},
        {"Menu", {XK_Menu}},
        {"Shift+Menu", {XK_Shift_L, XK_Menu}},
        {"Shift+F10", {XK_Shift_L, XK_F10}},
        {"Control+period", {XK_Control_L, XK_period}},
        {"Control+semicolon", {XK_Control_L, XK_semicolon}},
        {"F10", {XK_F10}},
    };
    return chords;
}

int shownTopLevelWindows()
{
    Display* display = inputDisplay();
    if (!display) {
        return -1;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int shown = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                ++shown;
            }
        }
    }
    if (children) {
        XFree(children);
    }
    return shown;
}

namespace {

bool setMappedAsWindowManager(platform::gtk::WindowHost& window, bool mapped)
{
    Display* display = inputDisplay();
    if (!display || !window.isOpen()) {
        return false;
    }
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.nativeWindow()));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return false;
    }
    const Window xid = gdk_x11_surface_get_xid(surface);
    if (mapped) {
        XMapWindow(display, xid);
    } else {
        XUnmapWindow(display, xid);
    }
    XFlush(display);
    return true;
}

} // namespace

bool minimizeAsWindowManager(platform::gtk::WindowHost& window)
{
    return setMappedAsWindowManager(window, false);
}

bool restoreAsWindowManager(platform::gtk::WindowHost& window)
{
    return setMappedAsWindowManager(window, true);
}

XSizeHints windowSizeHints(platform::gtk::WindowHost& window)
{
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.nativeWindow()));
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), gdk_x11_surface_get_xid(surface),
        &hints, &supplied);
    return hints;
}

bool stackedAbove(const platform::gtk::WindowHost& upper, const platform::gtk::WindowHost& lower)
{
    const auto xidOf = [](const platform::gtk::WindowHost& window) -> Window {
        auto* native = static_cast<GtkWindow*>(window.nativeWindow());
        GdkSurface* surface = native ? gtk_native_get_surface(GTK_NATIVE(native)) : nullptr;
        return surface && GDK_IS_X11_SURFACE(surface) ? gdk_x11_surface_get_xid(surface) : 0;
    };
    Display* display = inputDisplay();
    const Window above = xidOf(upper), below = xidOf(lower);
    if (!display || !above || !below) {
        return false;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool result = false;
    // The children come bottom to top.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        const auto end = children + count;
        const auto upperAt = std::find(children, end, above), lowerAt = std::find(children, end, below);
        result = upperAt != end && lowerAt != end && upperAt > lowerAt;
    }
    if (children) {
        XFree(children);
    }
    return result;
}

} // namespace testsupport::gtk
