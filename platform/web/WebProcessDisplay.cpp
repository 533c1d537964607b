#include "platform/web/WebProcessDisplay.h"

#include <sys/stat.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/gtk/Gtk.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::web {

namespace {

bool isSocket(const std::filesystem::path& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

WebProcessDisplayPlan unreachable(std::string reason)
{
    return {.reachable = false, .waylandDisplay = std::nullopt, .reason = std::move(reason)};
}

// The display number of a DISPLAY on this machine's X server (":N", ":N.S", "unix:N"); none for
// any other.
std::optional<std::string> localDisplayNumber(const std::string& display)
{
    std::string_view rest = display;
    if (rest.starts_with("unix:"))
        rest.remove_prefix(4);
    if (!rest.starts_with(':'))
        return std::nullopt;
    rest.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    const std::string_view screen = rest.substr(digits);
    if (!screen.empty()
        && (screen.size() < 2 || screen[0] != '.' || !std::all_of(screen.begin() + 1, screen.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           })))
        return std::nullopt;
    return std::string(rest.substr(0, digits));
}

WebProcessDisplayPlan planForWayland(const DisplaySetting& setting)
{
    const std::string name
        = setting.waylandDisplay && !setting.waylandDisplay->empty() ? *setting.waylandDisplay : "wayland-0";
    const std::filesystem::path socket = name;
    if (!socket.is_absolute()) {
        if (isSocket(setting.runtimeDirectory / socket))
            return {};
        return unreachable("there is no Wayland socket " + (setting.runtimeDirectory / socket).string()
            + " to hand to web processes (the display was reached another way)");
    }
    std::error_code error;
    const auto directory = std::filesystem::canonical(setting.runtimeDirectory, error);
    const auto target = error ? std::filesystem::path() : std::filesystem::canonical(socket, error);
    if (error || !isSocket(target))
        return unreachable("the Wayland socket " + name + " cannot be handed to web processes");
    const auto relative = target.lexically_relative(directory);
    if (relative.empty() || !isSocket(directory / relative))
        return unreachable("the Wayland socket " + name + " cannot be named from the runtime directory "
            + setting.runtimeDirectory.string());
    return {.reachable = true,
        .waylandDisplay = relative.string(),
        .reason = "WAYLAND_DISPLAY names its socket by the full path, which web processes do not get: named "
            + relative.string() + " from the runtime directory instead"};
}

WebProcessDisplayPlan planForX11(const DisplaySetting& setting)
{
    WebProcessDisplayPlan plan;
    if (setting.waylandDisplay && !setting.waylandDisplay->empty()) {
        const std::filesystem::path named = *setting.waylandDisplay;
        const auto socket = named.is_absolute() ? named : setting.runtimeDirectory / named;
        if (!isSocket(socket)) {
            plan.waylandDisplay = "";
            plan.reason = "WAYLAND_DISPLAY names no socket (" + socket.string()
                + "); the display is X11's: web processes go without it";
        }
    }
    if (!setting.x11Display)
        return plan;
    const auto number = localDisplayNumber(*setting.x11Display);
    if (!number)
        return plan;
    const auto socket = setting.x11SocketDirectory / ("X" + *number);
    if (!isSocket(socket))
        return unreachable("the X server of display " + *setting.x11Display + " has no socket " + socket.string()
            + " to hand to web processes (the display was reached another way)");
    return plan;
}

void log(GLogLevelFlags level, const std::string& text)
{
    g_log("Vitrane", level, "%s", text.c_str());
}

} // namespace

WebProcessDisplayPlan planWebProcessDisplay(const DisplaySetting& setting)
{
    switch (setting.kind) {
    case DisplaySetting::Kind::wayland:
        return planForWayland(setting);
    case DisplaySetting::Kind::x11:
        return planForX11(setting);
    case DisplaySetting::Kind::other:
        break;
    }
    return {};
}

std::optional<std::string> webProcessDisplayProblem()
{
    ui::requireMainThread("WebProcessDisplay");
    static const std::optional<std::string> problem = []() -> std::optional<std::string> {
        if (!gtk::initializeGtk())
            return "there is no display";
        DisplaySetting setting;
        // By the type's name: GDK's X11 header brings Xlib's macros along.
        GdkDisplay* display = gdk_display_get_default();
        const char* type = display ? G_OBJECT_TYPE_NAME(display) : "";
        if (std::strcmp(type, "GdkX11Display") == 0)
            setting.kind = DisplaySetting::Kind::x11;
        else if (std::strcmp(type, "GdkWaylandDisplay") == 0)
            setting.kind = DisplaySetting::Kind::wayland;
        if (const char* wayland = g_getenv("WAYLAND_DISPLAY"))
            setting.waylandDisplay = wayland;
        if (const char* x11 = g_getenv("DISPLAY"))
            setting.x11Display = x11;
        setting.runtimeDirectory = g_get_user_runtime_dir();
        const auto plan = planWebProcessDisplay(setting);
        if (!plan.reachable) {
            log(G_LOG_LEVEL_WARNING, "No web content is shown: " + plan.reason + ".");
            return plan.reason;
        }
        if (plan.waylandDisplay) {
            if (plan.waylandDisplay->empty())
                g_unsetenv("WAYLAND_DISPLAY");
            else
                g_setenv("WAYLAND_DISPLAY", plan.waylandDisplay->c_str(), TRUE);
            log(G_LOG_LEVEL_MESSAGE, plan.reason + ".");
        }
        return std::nullopt;
    }();
    return problem;
}

bool prepareWebProcessDisplay()
{
    return !webProcessDisplayProblem();
}

} // namespace platform::web
