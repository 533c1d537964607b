#include "platform/system/ServiceManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <glib.h>
#include <systemd/sd-daemon.h>

namespace platform {

ServiceManager::ServiceManager()
{
    const char* socket = std::getenv("NOTIFY_SOCKET");
    present_ = socket != nullptr && *socket != '\0';
    std::uint64_t limit = 0;
    // The library checks WATCHDOG_PID: a watchdog kept for another process (the one that started
    // this one) is not this process's to feed.
    if (present_ && sd_watchdog_enabled(0, &limit) > 0 && limit > 0)
        watchdogLimit_ = std::chrono::microseconds(limit);
}

ServiceManager::~ServiceManager()
{
    if (pingSource_ != 0)
        g_source_remove(pingSource_);
}

ServiceManager& ServiceManager::shared()
{
    static ServiceManager manager;
    return manager;
}

std::optional<std::chrono::microseconds> ServiceManager::pingInterval() const
{
    if (!watchdogLimit_)
        return std::nullopt;
    return std::max(*watchdogLimit_ / 3, std::chrono::microseconds(1000));
}

void ServiceManager::startPinging()
{
    const auto interval = pingInterval();
    if (!interval || pingSource_ != 0)
        return;
    ping();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(*interval).count();
    // Above the main queue's and the toolkit's priorities: a loop that turns, however busy, pings.
    pingSource_ = g_timeout_add_full(
        G_PRIORITY_HIGH, static_cast<guint>(milliseconds),
        [](gpointer data) -> gboolean {
            static_cast<ServiceManager*>(data)->ping();
            return G_SOURCE_CONTINUE;
        },
        this, nullptr);
}

void ServiceManager::ping()
{
    sd_notify(0, "WATCHDOG=1");
}

void ServiceManager::notifyReady()
{
    if (!present_ || ready_)
        return;
    ready_ = true;
    sd_notify(0, "READY=1");
}

void ServiceManager::notifyStopping()
{
    if (pingSource_ != 0) {
        g_source_remove(pingSource_);
        pingSource_ = 0;
    }
    if (present_)
        sd_notify(0, "STOPPING=1");
}

} // namespace platform
