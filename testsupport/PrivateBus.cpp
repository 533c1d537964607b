#include "testsupport/PrivateBus.h"

#include <csignal>
#include <fstream>

#include <glib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

void endWithTheTest(gpointer)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

} // namespace

PrivateBus::PrivateBus()
{
    const auto config = folder_.path() / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder_.path().string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>";
    const std::string configArgument = "--config-file=" + config.string();
    const char* argv[] = {"dbus-daemon", configArgument.c_str(), "--nofork", "--print-address=1", nullptr};
    gint out = -1;
    GPid pid = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), endWithTheTest, nullptr, &pid,
            nullptr, &out, nullptr, &error)) {
        g_clear_error(&error);
        return;
    }
    pid_ = pid;
    char buffer[512];
    std::string line;
    ssize_t n = 0;
    while (line.find('\n') == std::string::npos && (n = ::read(out, buffer, sizeof buffer)) > 0)
        line.append(buffer, static_cast<std::size_t>(n));
    ::close(out);
    address_ = line.substr(0, line.find('\n'));
}

PrivateBus::~PrivateBus()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

} // namespace testsupport
