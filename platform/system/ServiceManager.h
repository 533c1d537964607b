#pragma once

#include <chrono>
#include <optional>

namespace platform {

// The service manager that started the process, as its notification protocol reaches it (the
// datagram socket NOTIFY_SOCKET names): told when the program is ready and when it ends, and kept
// from declaring it hung by pings from the main loop while it keeps a watchdog for the process
// (WATCHDOG_USEC, and WATCHDOG_PID when it names this process). Without a socket in the environment
// (no service manager, or one that does not listen) every call does nothing. Main thread.
class ServiceManager {
public:
    // Reads the environment once.
    ServiceManager();
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // The process's one, made at the first call.
    static ServiceManager& shared();

    // Whether a service manager listens.
    bool present() const { return present_; }
    // How long the manager waits for a ping before it takes the process for hung; none without a
    // watchdog.
    std::optional<std::chrono::microseconds> watchdogLimit() const { return watchdogLimit_; }
    // How often the main loop pings: a third of the limit, so that a late turn or two of the loop
    // still pings in time.
    std::optional<std::chrono::microseconds> pingInterval() const;

    // Pings at once, then from a timeout on GLib's default main context (the main queue's): a main
    // loop that stops turning stops the pings, and the manager ends the process and starts it
    // again. Does nothing without a watchdog, or while the pings run.
    void startPinging();
    // READY=1: the program shows what it started for. Once per process; later calls do nothing.
    void notifyReady();
    // STOPPING=1: the program ends; the pings stop.
    void notifyStopping();

private:
    void ping();

    bool present_ = false;
    std::optional<std::chrono::microseconds> watchdogLimit_;
    unsigned pingSource_ = 0;
    bool ready_ = false;
};

} // namespace platform
