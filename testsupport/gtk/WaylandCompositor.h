#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testsupport::gtk {

// A headless Wayland compositor of a test's own, as a store's session runs one: weston (its
// desktop shell, 1920 x 1080) or cage (the kiosk compositor: the newest window in front, filling
// the output, here 720 x 1280). Its output is drawn on the CPU, so
// screenshots hold what a screen would show. cage refuses to run as root: a test that is root
// runs it as the unprivileged user "vitrane-wayland" (scripts/test.sh makes it). The compositor
// ends with this object, with whatever it started.
class WaylandCompositor {
public:
    enum class Kind { weston, cage };
    // Null, and `why` says what failed, when it cannot start.
    static std::unique_ptr<WaylandCompositor> start(Kind kind, std::string& why);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    Kind kind() const { return kind_; }
    const char* name() const { return kind_ == Kind::weston ? "weston" : "cage"; }
    // What a client needs in its environment to show its windows here and nowhere else: the
    // compositor's runtime folder and socket, GTK held to Wayland, no X display.
    std::map<std::string, std::string> clientEnvironment() const;
    // A PNG file of the output's pixels as the compositor holds them (replaced by the next
    // screenshot); empty when it cannot take one.
    std::string screenshot() const;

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
};

} // namespace testsupport::gtk
