#pragma once

#include <memory>
#include <string>

namespace testsupport::gtk {

// An X server of a test's own (Xvfb) with one screen of the given size in pixels, no window
// manager and no desktop: its root window black. For a program shown on an X screen of a chosen
// size, and for a compositor whose output is a window on it. Anyone on this machine may connect
// (the unprivileged user a compositor runs as too). It ends with this object.
class XServer {
public:
    // Null, and `why` says what failed, when it cannot start.
    static std::unique_ptr<XServer> start(int width, int height, std::string& why);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The DISPLAY that names it (":<number>").
    const std::string& display() const { return display_; }

private:
    XServer(std::string display, int process)
        : display_(std::move(display))
        , process_(process)
    {
    }
    std::string display_;
    int process_;
};

} // namespace testsupport::gtk
