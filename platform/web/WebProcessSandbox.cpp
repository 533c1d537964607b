#include "platform/web/WebProcessSandbox.h"

#include <glib.h>

#include <string_view>
#include <vector>

#include "platform/ui/runtime/MainThread.h"

namespace platform::web {

namespace {

// Bubblewrap's last words on its error stream ("bwrap: Creating new namespace failed: ..."),
// without the trailing line break.
std::string lastLine(const char* text)
{
    std::string_view rest = text ? text : "";
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' '))
        rest.remove_suffix(1);
    const auto start = rest.rfind('\n');
    return std::string(start == std::string_view::npos ? rest : rest.substr(start + 1));
}

} // namespace

SandboxProbe probeWebProcessSandbox(const SandboxSetting& setting)
{
    if ((setting.disableVariable && *setting.disableVariable != "0") || setting.insideFlatpak)
        return {};
    // The namespaces of WebKit's launcher (a user namespace comes with them for a user without
    // privileges), a fresh /proc, /dev and /tmp as it mounts them.
    const std::vector<std::string> arguments{setting.bubblewrap.string(), "--die-with-parent", "--unshare-pid",
        "--unshare-uts", "--unshare-net", "--unshare-ipc", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
        "--tmpfs", "/tmp", "--", "/bin/true"};
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    gchar* errors = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const bool ran = g_spawn_sync(
        nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr, &errors, &status, &error);
    SandboxProbe probe;
    if (!ran) {
        probe = {.starts = false, .reason = error->message};
        g_error_free(error);
    } else if (!g_spawn_check_wait_status(status, &error)) {
        const std::string said = lastLine(errors);
        probe = {.starts = false, .reason = said.empty() ? std::string(error->message) : said};
        g_error_free(error);
    }
    g_free(errors);
    if (!probe.starts)
        probe.reason = "the web processes' sandbox cannot start (" + setting.bubblewrap.string() + ": " + probe.reason
            + "); it is not turned off";
    return probe;
}

std::optional<std::string> webProcessSandboxProblem()
{
    ui::requireMainThread("WebProcessSandbox");
    static const std::optional<std::string> problem = []() -> std::optional<std::string> {
        SandboxSetting setting;
        if (const char* disable = g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"))
            setting.disableVariable = disable;
        setting.insideFlatpak = g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS);
        const auto probe = probeWebProcessSandbox(setting);
        if (probe.starts)
            return std::nullopt;
        g_log("Vitrane", G_LOG_LEVEL_WARNING, "No web content is shown: %s.", probe.reason.c_str());
        return probe.reason;
    }();
    return problem;
}

} // namespace platform::web
