#pragma once

// The program's windows on the private X display, as the window tests read and drive them: found
// by their process and title, captured pixel by pixel, clicked and typed into through the XTEST
// extension, and read as a screen reader reads them. Included last: the X11 macros (None, Status,
// Bool) would reach the headers after it.

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/program/tests/PageCapture.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "testsupport/gtk/AtspiReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace programtests {

using platform::ui::Point;

// Stops the program when the test ends, however it ends.
struct StopAtEnd {
    pid_t program;
    ~StopAtEnd()
    {
        if (program > 0)
            stopProgram(program);
    }
};

// A connection of the test's own to the display the program shows on.
class XConnection {
public:
    XConnection()
        : XConnection(nullptr)
    {
    }
    // To the display of this name (":1"); null: DISPLAY's.
    explicit XConnection(const char* name)
        : display_(XOpenDisplay(name))
    {
        // A window can go between listing it and asking about it (the program closes its windows
        // when the screensaver shows): such a request fails without ending the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XConnection()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* display() const { return display_; }

    // The screen's root window: the whole screen.
    Window root() const { return DefaultRootWindow(display_); }

    // Where the window lies on the screen and its size; none when it is gone.
    std::optional<Rect> frameOf(Window window) const
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(attributes.width),
            static_cast<double>(attributes.height)};
    }

    // The top-level window of the process with this title (WM_NAME), found by its _NET_WM_PID.
    std::optional<Window> windowOf(pid_t process, const std::string& title) const
    {
        for (const auto& [window, name] : shownWindowsOf(process))
            if (name == title)
                return window;
        return std::nullopt;
    }

    // Waits until the process shows a window with this title.
    std::optional<Window> waitForWindow(pid_t process, const std::string& title, std::chrono::seconds deadline) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        auto window = windowOf(process, title);
        while (!window && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            window = windowOf(process, title);
        }
        return window;
    }

    // Every top-level window of the process with this title that is on show, in stacking order
    // (the topmost last).
    std::vector<Window> windowsOf(pid_t process, const std::string& title) const
    {
        std::vector<Window> found;
        for (const auto& [window, name] : shownWindowsOf(process))
            if (name == title)
                found.push_back(window);
        return found;
    }

    // Every window shown on the screen, bottom to top: its title, process and place (for messages).
    std::string shownWindows() const
    {
        std::ostringstream text;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return "";
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            char* name = nullptr;
            text << "\"" << (XFetchName(display_, children[i], &name) && name ? name : "") << "\" of process "
                 << (pidAtom ? windowPid(children[i], pidAtom) : 0) << " at " << attributes.x << "," << attributes.y
                 << " " << attributes.width << "x" << attributes.height << "\n";
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return text.str();
    }

    // The titles (WM_NAME) of every top-level window of the process that is on show, in stacking
    // order.
    std::vector<std::string> windowTitles(pid_t process) const
    {
        std::vector<std::string> titles;
        for (auto& [window, name] : shownWindowsOf(process))
            titles.push_back(std::move(name));
        return titles;
    }

    // A key with Control held, pressed and released through the XTEST extension in the window,
    // which gets the keyboard focus first.
    void controlKey(Window window, KeySym key) const
    {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, control, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, False, CurrentTime);
        XSync(display_, False);
    }

    // Keys typed through the XTEST extension into the window, which gets the keyboard focus first:
    // the text's lower-case letters, digits and "-", or one key when `text` is empty.
    void type(Window window, const std::string& text, KeySym key = NoSymbol) const
    {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto press = [&](KeySym symbol) {
            const KeyCode code = XKeysymToKeycode(display_, symbol);
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
            XSync(display_, False);
        };
        for (const char c : text)
            press(c == '-' ? XK_minus : XStringToKeysym(std::string(1, c).c_str()));
        if (key != NoSymbol)
            press(key);
    }

    // The window's pixels, opaque, whatever the depth of its visual; with `area`, that part of the
    // window only, its pixels at their window coordinates (the rest of the capture transparent).
    Capture capture(Window window, std::optional<Rect> area = std::nullopt) const
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return {};
        int left = 0, top = 0, width = attributes.width, height = attributes.height;
        if (area) {
            left = std::clamp(static_cast<int>(area->minX()), 0, attributes.width);
            top = std::clamp(static_cast<int>(area->minY()), 0, attributes.height);
            width = std::clamp(static_cast<int>(area->maxX()), left, attributes.width) - left;
            height = std::clamp(static_cast<int>(area->maxY()), top, attributes.height) - top;
            if (width == 0 || height == 0)
                return {};
        }
        XImage* image = XGetImage(display_, window, left, top, static_cast<unsigned>(width),
            static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        Capture shot;
        shot.width = attributes.width;
        shot.height = attributes.height;
        if (area)
            shot.pixels.assign(static_cast<std::size_t>(shot.width) * shot.height, Color(0, 0, 0, 0));
        else
            shot.pixels.reserve(static_cast<std::size_t>(shot.width) * shot.height);
        const auto channel = [](unsigned long value, unsigned long mask) {
            if (mask == 0)
                return 0.0;
            const int shift = __builtin_ctzl(mask);
            return static_cast<double>((value & mask) >> shift) / static_cast<double>(mask >> shift);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                const Color colour(channel(value, image->red_mask), channel(value, image->green_mask),
                    channel(value, image->blue_mask), 1.0);
                if (area)
                    shot.pixels[static_cast<std::size_t>(top + y) * shot.width + left + x] = colour;
                else
                    shot.pixels.push_back(colour);
            }
        XDestroyImage(image);
        return shot;
    }

    // A click of the primary button at a point of the window, through the XTEST extension as a
    // person's click arrives.
    void click(Window window, Point point) const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), static_cast<int>(point.x),
            static_cast<int>(point.y), &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }

    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void close(Window window) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XSync(display_, False);
    }

private:
    // The process's top-level windows on show, bottom to top, with their titles (empty without one).
    std::vector<std::pair<Window, std::string>> shownWindowsOf(pid_t process) const
    {
        std::vector<std::pair<Window, std::string>> shown;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (pidAtom == 0 || !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return shown;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (windowPid(children[i], pidAtom) != process || !XGetWindowAttributes(display_, children[i], &attributes)
                || attributes.map_state != IsViewable)
                continue;
            char* name = nullptr;
            shown.emplace_back(children[i], XFetchName(display_, children[i], &name) && name ? name : "");
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return shown;
    }

    pid_t windowPid(Window window, Atom pidAtom) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(
                display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && data && items == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* display_;
};

// Captures, a short spell apart, until one is the same as one of the two before it: the window has
// faded in and drawn its pictures. A text field's blinking caret has two states, so of three
// captures two agree however its blinking falls between them (two in a row alone can miss each
// other at every turn when the spell matches the blink). Empty when it does not settle before the
// deadline. With `keepBusy`, the shopper stays busy meanwhile (the screensaver would cover the
// window).
inline Capture settledCapture(const XConnection& x, Window window, std::chrono::seconds deadline, bool keepBusy = false)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    Capture earlier;
    Capture last = x.capture(window);
    while (std::chrono::steady_clock::now() < end) {
        if (keepBusy)
            resetDisplayIdleTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Capture next = x.capture(window);
        if (!next.empty() && (next == last || next == earlier))
            return next;
        earlier = std::move(last);
        last = std::move(next);
    }
    return {};
}

// What the middle of the screensaver's window showed over up to a minute: how often its pixels
// changed between captures a little apart (a still picture never would), black ones passed over (a
// busy machine shows black while the clip loads again for its next turn), and the last capture
// that was not black. Stops at two changes, or when the window has closed.
struct ClipWatch {
    int changes = 0;
    Capture last;
    bool closed = false;
};
inline ClipWatch watchClip(const XConnection& x, Window saver)
{
    const Rect middle{720, 405, 480, 270};
    ClipWatch watch;
    const auto playing = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (watch.changes < 2 && std::chrono::steady_clock::now() < playing) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Capture shot = x.capture(saver, middle);
        if (shot.empty()) {
            watch.closed = true;
            break;
        }
        if (pixelsLike(shot, middle, Color::black(), 0.1) > middle.width() * middle.height() / 2)
            continue;
        if (!watch.last.empty() && changedWithin(watch.last, shot, middle))
            ++watch.changes;
        watch.last = std::move(shot);
    }
    return watch;
}

// Reads the program's accessible tree until it satisfies `check`; the last tree read otherwise.
inline std::optional<testsupport::gtk::AtspiNode> readProgramUntil(testsupport::gtk::AtspiReader& reader, pid_t program,
    const std::function<bool(const testsupport::gtk::AtspiNode&)>& check, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::optional<testsupport::gtk::AtspiNode> tree;
    do {
        tree = reader.application(program);
        if (tree && check(*tree))
            return tree;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } while (std::chrono::steady_clock::now() < end);
    return tree;
}

} // namespace programtests
