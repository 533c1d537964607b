#include "bench/WindowOnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <cairo.h>

#include <cstring>

namespace benchsupport {

namespace {

// Reports of one frame come together; frames come a frame clock's tick (16 ms or more) apart.
constexpr auto sameFrame = std::chrono::milliseconds(4);

// FNV-1a over the pixels: frames that show the same have the same hash.
std::uint64_t contentHash(const std::vector<std::uint32_t>& pixels)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint32_t pixel : pixels)
        hash = (hash ^ (pixel & 0xFFFFFF)) * 1099511628211ull;
    return hash;
}

// The other process's window may go at any moment (the process ends or is killed): a request about
// it then fails, which is no reason to end the benchmark.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

struct WindowOnDisplay::Connection {
    Display* display = nullptr;
    Window window = 0;
    Damage damage = 0;
    // What each report covered, taken from the watch.
    XserverRegion parts = 0;
    int damageEvent = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // 32: its pixels have an alpha channel.
    int depth = 24;
};

WindowOnDisplay::WindowOnDisplay(const char* displayName)
    : connection_(std::make_unique<Connection>())
{
    XSetErrorHandler(ignoreError);
    connection_->display = XOpenDisplay(displayName);
    int damageError = 0, major = 0, minor = 0, testEvent = 0, testError = 0;
    if (connection_->display
        && (!XDamageQueryExtension(connection_->display, &connection_->damageEvent, &damageError)
            || !XTestQueryExtension(connection_->display, &testEvent, &testError, &major, &minor))) {
        XCloseDisplay(connection_->display);
        connection_->display = nullptr;
    }
    if (connection_->display)
        connection_->parts = XFixesCreateRegion(connection_->display, nullptr, 0);
}

WindowOnDisplay::~WindowOnDisplay()
{
    // The watch ends with the connection (or already ended with the window).
    if (connection_->display)
        XCloseDisplay(connection_->display);
}

bool WindowOnDisplay::connected() const
{
    return connection_->display != nullptr;
}

int WindowOnDisplay::descriptor() const
{
    return connection_->display ? ConnectionNumber(connection_->display) : -1;
}

bool WindowOnDisplay::find(pid_t pid, int width, int height)
{
    Display* display = connection_->display;
    if (!display)
        return false;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return false;
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable
            || attributes.width != width || attributes.height != height)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(
                display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &value)
                == Success
            && value && format == 32 && items == 1
            && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid) {
            connection_->window = children[i];
            connection_->damage = 0;
            drawn_.clear();
            connection_->x = attributes.x;
            connection_->y = attributes.y;
            connection_->width = attributes.width;
            connection_->height = attributes.height;
            connection_->depth = attributes.depth;
            found = true;
        }
        if (value)
            XFree(value);
    }
    if (children)
        XFree(children);
    return found;
}

void WindowOnDisplay::takeScreen()
{
    Display* display = connection_->display;
    if (!display)
        return;
    connection_->window = DefaultRootWindow(display);
    connection_->damage = 0;
    drawn_.clear();
    connection_->x = connection_->y = 0;
    connection_->width = DisplayWidth(display, DefaultScreen(display));
    connection_->height = DisplayHeight(display, DefaultScreen(display));
    connection_->depth = DefaultDepth(display, DefaultScreen(display));
}

void WindowOnDisplay::pointAtCentreAndWatch()
{
    Display* display = connection_->display;
    if (!display || !connection_->window)
        return;
    XTestFakeMotionEvent(display, DefaultScreen(display), connection_->x + connection_->width / 2,
        connection_->y + connection_->height / 2, CurrentTime);
    connection_->damage = XDamageCreate(display, connection_->window, XDamageReportNonEmpty);
    XFlush(display);
}

void WindowOnDisplay::wheel(bool down)
{
    Display* display = connection_->display;
    if (!display)
        return;
    const unsigned button = down ? 5 : 4;
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

void WindowOnDisplay::readReports()
{
    Display* display = connection_->display;
    if (!display)
        return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == connection_->damageEvent + XDamageNotify) {
            // Emptied, so that the next drawing is reported again.
            XDamageSubtract(display, connection_->damage, None, connection_->parts);
            int count = 0;
            XRectangle* rectangles = XFixesFetchRegion(display, connection_->parts, &count);
            double area = 0;
            for (int i = 0; i < count; ++i)
                area += static_cast<double>(rectangles[i].width) * rectangles[i].height;
            if (rectangles)
                XFree(rectangles);
            drawn_.push_back({std::chrono::steady_clock::now(),
                area / (static_cast<double>(connection_->width) * connection_->height),
                readContent_ ? contentHash(pixels()) : 0});
        }
    }
    XFlush(display);
}

std::vector<std::uint32_t> WindowOnDisplay::pixels() const
{
    Display* display = connection_->display;
    if (!display || !connection_->window)
        return {};
    XImage* image = XGetImage(display, connection_->window, 0, 0, static_cast<unsigned>(connection_->width),
        static_cast<unsigned>(connection_->height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<std::uint32_t> pixels;
    // A 24-bit TrueColor screen (Xvfb's "x24") keeps a pixel in 32 bits.
    if (image->bits_per_pixel == 32) {
        pixels.resize(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
        for (int row = 0; row < image->height; ++row)
            std::memcpy(pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image->width),
                image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line,
                static_cast<std::size_t>(image->width) * 4);
    }
    XDestroyImage(image);
    return pixels;
}

bool WindowOnDisplay::grab(const std::filesystem::path& file) const
{
    auto shown = pixels();
    if (shown.empty())
        return false;
    // cairo's RGB24 and ARGB32 (premultiplied, as X keeps a window of depth 32) keep a pixel as the
    // screen does.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(shown.data()),
        connection_->depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, connection_->width, connection_->height,
        connection_->width * 4);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

int WindowOnDisplay::framesBetween(
    std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to, double leastShare) const
{
    int frames = 0;
    double share = 0;
    std::chrono::steady_clock::time_point last{};
    for (const auto& drawn : drawn_) {
        if (drawn.at < from || drawn.at >= to)
            continue;
        if (share > 0 && drawn.at - last > sameFrame) {
            frames += share >= leastShare;
            share = 0;
        }
        share += drawn.share;
        last = drawn.at;
    }
    return frames + (share > 0 && share >= leastShare);
}

int WindowOnDisplay::distinctFramesBetween(
    std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) const
{
    int frames = 0;
    std::uint64_t shown = 0;
    for (const auto& drawn : drawn_) {
        if (drawn.at >= to)
            break;
        if (drawn.at >= from && drawn.content != shown)
            ++frames;
        shown = drawn.content;
    }
    return frames;
}

} // namespace benchsupport
