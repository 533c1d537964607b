#include "testsupport/SchemeHandlers.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "testsupport/MainLoop.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The Exec key quotes an argument with double quotes, escaping ", `, $ and \ (and doubling the
// backslash once more for the key's own escapes).
std::string execArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        else if (c == '\\')
            quoted += "\\\\\\";
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

SchemeHandlers::SchemeHandlers(const std::vector<std::string>& schemes)
{
    struct Installed {
        TempFolder folder{"vitrane-handlers"};
        std::vector<std::string> schemes;
    };
    static std::optional<Installed> installed;
    if (installed) {
        if (installed->schemes != schemes)
            ADD_FAILURE() << "the handlers of this process are for other schemes";
        log_ = installed->folder.path() / "opened.txt";
        fs::remove(log_);
        return;
    }
    installed.emplace();
    installed->schemes = schemes;
    const fs::path& root = installed->folder.path();
    log_ = root / "opened.txt";
    const fs::path data = root / "data";
    const fs::path config = root / "config";
    const fs::path empty = root / "none";
    fs::create_directories(empty);
    fs::create_directories(config);

    // One line per address, written in a single append so that handlers started together do not
    // mix their lines.
    const fs::path script = root / "handler.sh";
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/" + log_.filename().string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);

    std::string mimeTypes;
    std::string defaults = "[Default Applications]\n";
    for (const auto& scheme : schemes) {
        mimeTypes += "x-scheme-handler/" + scheme + ";";
        defaults += "x-scheme-handler/" + scheme + "=vitrane-test-handler.desktop\n";
    }
    writeFile(data / "applications" / "vitrane-test-handler.desktop",
        "[Desktop Entry]\nType=Application\nName=Test handler\nNoDisplay=true\nExec=" + execArgument(script.string())
            + " %u\nMimeType=" + mimeTypes + "\n");
    writeFile(config / "mimeapps.list", defaults);

    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_DIRS", empty.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", empty.c_str(), 1);
    if (data != g_get_user_data_dir() || config != g_get_user_config_dir())
        ADD_FAILURE() << "GLib read the XDG folders before the handlers were installed";
}

std::vector<std::string> SchemeHandlers::opened() const
{
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> SchemeHandlers::waitForOpened(std::size_t count, std::chrono::milliseconds deadline) const
{
    runMainLoopUntil([&] { return opened().size() >= count; }, deadline);
    return opened();
}

} // namespace testsupport
