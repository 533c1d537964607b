#include "app/shell/tests/ScreenStackingWatch.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/gtk/WindowHost.h"

namespace shelltests {

namespace {

struct Area {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
};

Area intersection(const Area& a, const Area& b)
{
    const long left = std::max(a.x, b.x);
    const long top = std::max(a.y, b.y);
    const long right = std::min(a.x + a.width, b.x + b.width);
    const long bottom = std::min(a.y + a.height, b.y + b.height);
    return right > left && bottom > top ? Area{left, top, right - left, bottom - top} : Area{};
}

bool empty(const Area& area)
{
    return area.width <= 0 || area.height <= 0;
}

Window xidOf(const platform::gtk::WindowHost& window)
{
    auto* native = static_cast<GtkWindow*>(window.nativeWindow());
    GdkSurface* surface = native ? gtk_native_get_surface(GTK_NATIVE(native)) : nullptr;
    return surface && GDK_IS_X11_SURFACE(surface) ? gdk_x11_surface_get_xid(surface) : None;
}

} // namespace

struct ScreenStackingWatch::Impl {
    Display* display = nullptr;
    Window root = None;
    int damageEventBase = 0;
    Damage damage = None;
    // The top-level windows from the bottom up, the mapped ones and where each lies, at the start.
    std::vector<Window> order;
    std::set<Window> mapped;
    std::map<Window, Area> areas;
    std::vector<XEvent> events;

    // Everything the server did for the toolkit so far, and reported here.
    void collect()
    {
        if (GdkDisplay* toolkit = gdk_display_get_default())
            gdk_display_sync(toolkit);
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            events.push_back(event);
        }
    }
};

ScreenStackingWatch::ScreenStackingWatch()
    : impl_(std::make_unique<Impl>())
{
    auto& watch = *impl_;
    watch.display = XOpenDisplay(nullptr);
    if (!watch.display)
        return;
    watch.root = DefaultRootWindow(watch.display);
    int errorBase = 0;
    if (!XDamageQueryExtension(watch.display, &watch.damageEventBase, &errorBase))
        return;
    XSelectInput(watch.display, watch.root, SubstructureNotifyMask);
    watch.damage = XDamageCreate(watch.display, watch.root, XDamageReportRawRectangles);
    XGrabServer(watch.display);
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(watch.display, watch.root, &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(watch.display, children[i], &attributes))
                continue;
            watch.order.push_back(children[i]);
            watch.areas[children[i]] = Area{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                attributes.height + 2 * attributes.border_width};
            if (attributes.map_state != IsUnmapped)
                watch.mapped.insert(children[i]);
        }
        XFree(children);
    }
    XUngrabServer(watch.display);
    XSync(watch.display, False);
}

ScreenStackingWatch::~ScreenStackingWatch()
{
    if (impl_->display) {
        if (impl_->damage != None)
            XDamageDestroy(impl_->display, impl_->damage);
        XCloseDisplay(impl_->display);
    }
}

bool ScreenStackingWatch::ready() const
{
    return impl_->display && impl_->damage != None;
}

ScreenStackingWatch::Findings ScreenStackingWatch::replay(
    const platform::gtk::WindowHost& upperHost, const platform::gtk::WindowHost& lowerHost)
{
    Findings findings;
    if (!ready())
        return findings;
    impl_->collect();
    const Window upper = xidOf(upperHost);
    const Window lower = xidOf(lowerHost);
    auto order = impl_->order;
    auto mapped = impl_->mapped;
    auto areas = impl_->areas;
    const auto place = [&order](Window window) { return std::find(order.begin(), order.end(), window); };
    const auto forget = [&](Window window) {
        if (auto found = place(window); found != order.end())
            order.erase(found);
    };
    for (const XEvent& event : impl_->events) {
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == impl_->root) {
                const auto& created = event.xcreatewindow;
                order.push_back(created.window);
                areas[created.window]
                    = Area{created.x, created.y, created.width + 2 * created.border_width, created.height + 2 * created.border_width};
            }
            break;
        case DestroyNotify:
            forget(event.xdestroywindow.window);
            mapped.erase(event.xdestroywindow.window);
            break;
        case MapNotify:
            mapped.insert(event.xmap.window);
            findings.upperMapped = findings.upperMapped || event.xmap.window == upper;
            break;
        case UnmapNotify:
            mapped.erase(event.xunmap.window);
            break;
        case ConfigureNotify: {
            const auto& configured = event.xconfigure;
            if (configured.event != impl_->root || place(configured.window) == order.end())
                break;
            areas[configured.window] = Area{configured.x, configured.y, configured.width + 2 * configured.border_width,
                configured.height + 2 * configured.border_width};
            // The window lies just above `above`, or at the bottom.
            forget(configured.window);
            auto position = order.begin();
            if (configured.above != None) {
                const auto sibling = place(configured.above);
                position = sibling == order.end() ? order.end() : std::next(sibling);
            }
            order.insert(position, configured.window);
            break;
        }
        case CirculateNotify:
            forget(event.xcirculate.window);
            if (event.xcirculate.place == PlaceOnTop)
                order.push_back(event.xcirculate.window);
            else
                order.insert(order.begin(), event.xcirculate.window);
            break;
        case ReparentNotify:
            forget(event.xreparent.window);
            if (event.xreparent.parent == impl_->root)
                order.push_back(event.xreparent.window);
            break;
        default:
            if (event.type == impl_->damageEventBase + XDamageNotify) {
                const auto& drawn = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
                const auto top = place(upper);
                const auto bottom = place(lower);
                if (top == order.end() || bottom == order.end() || top < bottom || !mapped.contains(upper)
                    || !mapped.contains(lower))
                    break;
                const Area shared = intersection(areas[upper], areas[lower]);
                const Area hit = intersection(shared, Area{drawn.x, drawn.y, drawn.width, drawn.height});
                if (!empty(hit)) {
                    findings.drawingsInFront.push_back(std::to_string(hit.width) + "x" + std::to_string(hit.height) + "+"
                        + std::to_string(hit.x) + "+" + std::to_string(hit.y));
                }
            }
            break;
        }
    }
    const auto top = place(upper);
    const auto bottom = place(lower);
    findings.lowerOnTopAtEnd = top != order.end() && bottom != order.end() && bottom > top;
    return findings;
}

} // namespace shelltests
