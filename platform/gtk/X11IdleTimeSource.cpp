#include "platform/gtk/X11IdleTimeSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace platform::gtk {

namespace {

class X11IdleTimeSource final : public IdleTimeSource {
public:
    explicit X11IdleTimeSource(const std::string& displayName)
        : display_(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()))
    {
        int eventBase = 0;
        int errorBase = 0;
        if (display_ && XScreenSaverQueryExtension(display_, &eventBase, &errorBase)) {
            info_ = XScreenSaverAllocInfo();
        }
    }

    ~X11IdleTimeSource() override
    {
        if (info_) {
            XFree(info_);
        }
        if (display_) {
            XCloseDisplay(display_);
        }
    }

    X11IdleTimeSource(const X11IdleTimeSource&) = delete;
    X11IdleTimeSource& operator=(const X11IdleTimeSource&) = delete;

    std::optional<double> idleSeconds() override
    {
        if (!display_ || !info_) {
            return std::nullopt;
        }
        if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_)) {
            return std::nullopt;
        }
        // The server counts milliseconds.
        return static_cast<double>(info_->idle) / 1000.0;
    }

private:
    Display* display_ = nullptr;
    XScreenSaverInfo* info_ = nullptr;
};

} // namespace

std::unique_ptr<IdleTimeSource> makeX11IdleTimeSource(const std::string& displayName)
{
    return std::make_unique<X11IdleTimeSource>(displayName);
}

} // namespace platform::gtk
