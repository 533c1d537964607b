#include <gtest/gtest.h>

#include <glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/ServiceManager.h"
#include "testsupport/MainLoop.h"
#include "testsupport/NotifySocket.h"
#include "testsupport/TempFolder.h"

namespace {

using std::chrono::microseconds;

// The service manager's variables as a case names them (none: unset), put back at the end.
class ServiceEnvironment {
public:
    explicit ServiceEnvironment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ~ServiceEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ServiceEnvironment(const ServiceEnvironment&) = delete;
    ServiceEnvironment& operator=(const ServiceEnvironment&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

// Which service manager the environment names, and whether its watchdog is this process's; what
// each call then sends, synchronously, to the manager's socket.
TEST(ServiceManager, ReadsTheEnvironmentAndSendsOnlyToAManagerThatListens)
{
    testsupport::NotifySocket socket;
    ASSERT_TRUE(socket.bound());
    const std::string self = std::to_string(::getpid());
    const std::string other = std::to_string(::getpid() + 1);
    struct Case {
        const char* name;
        bool socketNamed;
        std::optional<std::string> watchdog;
        std::optional<std::string> watchdogProcess;
        bool present;
        std::optional<microseconds> limit;
    };
    const std::vector<Case> cases{
        {"no manager", false, "300000", std::nullopt, false, std::nullopt},
        {"no watchdog", true, std::nullopt, std::nullopt, true, std::nullopt},
        {"a watchdog", true, "300000", std::nullopt, true, microseconds(300000)},
        {"a watchdog for this process", true, "300000", self, true, microseconds(300000)},
        {"a watchdog for another process", true, "300000", other, true, std::nullopt},
        {"a limit that is no number", true, "soon", std::nullopt, true, std::nullopt},
    };
    for (const auto& tested : cases) {
        SCOPED_TRACE(tested.name);
        const ServiceEnvironment environment({
            {"NOTIFY_SOCKET", tested.socketNamed ? std::optional<std::string>(socket.path()) : std::nullopt},
            {"WATCHDOG_USEC", tested.watchdog},
            {"WATCHDOG_PID", tested.watchdogProcess},
        });
        {
            platform::ServiceManager manager;
            EXPECT_EQ(manager.present(), tested.present);
            EXPECT_EQ(manager.watchdogLimit(), tested.limit);
            // At least two pings in each span of the limit, whatever the loop's jitter.
            if (tested.limit)
                EXPECT_LE(*manager.pingInterval() * 3, *tested.limit);
            else
                EXPECT_FALSE(manager.pingInterval());
            manager.startPinging();
            manager.notifyReady();
            manager.notifyReady();
            manager.notifyStopping();
        }
        std::vector<std::string> expected;
        if (tested.limit)
            expected.push_back("WATCHDOG=1");
        if (tested.present)
            expected.insert(expected.end(), {"READY=1", "STOPPING=1"});
        EXPECT_EQ(socket.received(), expected);
        // Nothing of a manager gone is left on the main loop.
        testsupport::drainMainLoop();
        EXPECT_EQ(socket.received(), std::vector<std::string>{});
    }
}

// The pings come from the main loop: while it turns they come again and again; while it does not,
// none comes however long the limit has passed; the first turn after sends the ping that is due.
// After STOPPING=1 none comes at all.
TEST(ServiceManager, PingsOnlyWhileTheMainLoopTurnsAndUntilItStops)
{
    testsupport::NotifySocket socket;
    ASSERT_TRUE(socket.bound());
    const ServiceEnvironment environment(
        {{"NOTIFY_SOCKET", socket.path()}, {"WATCHDOG_USEC", "300000"}, {"WATCHDOG_PID", std::nullopt}});
    platform::ServiceManager manager;
    manager.startPinging();
    // Once at the start, before the loop has turned.
    EXPECT_EQ(socket.received(), std::vector<std::string>{"WATCHDOG=1"});
    manager.startPinging();
    EXPECT_EQ(socket.received(), std::vector<std::string>{});

    std::size_t pings = 0;
    const auto countPings = [&] {
        for (const auto& message : socket.received()) {
            EXPECT_EQ(message, "WATCHDOG=1");
            ++pings;
        }
        return pings >= 3;
    };
    ASSERT_TRUE(testsupport::runMainLoopUntil(countPings, std::chrono::seconds(30)));

    // The loop held still over the time of two whole limits: nothing; its next turn pings.
    socket.received();
    EXPECT_FALSE(socket.arrivesWithin(std::chrono::milliseconds(600)));
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(socket.received(), std::vector<std::string>{"WATCHDOG=1"});

    manager.notifyStopping();
    EXPECT_EQ(socket.received(), std::vector<std::string>{"STOPPING=1"});
    // The loop turns over two whole limits again: nothing.
    EXPECT_FALSE(
        testsupport::runMainLoopUntil([&] { return !socket.received().empty(); }, std::chrono::milliseconds(600)));
}
