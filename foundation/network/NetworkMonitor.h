#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace foundation::network {

enum class ReachabilityStatus { reachable, notReachable };

// The machine's network as a path monitor sees it.
struct NetworkPath {
    enum class Status { satisfied, unsatisfied, requiresConnection };

    Status status = Status::unsatisfied;
    // The interfaces that carry it: up, running, not loopback, with a routable address.
    std::vector<std::string> interfaces;

    bool operator==(const NetworkPath&) const = default;
};

// Reports the network path: the current one when started, then each change.
class PathMonitor {
public:
    using UpdateHandler = std::function<void(const NetworkPath&)>;

    virtual ~PathMonitor() = default;
    // Updates run on the queue. A monitor starts once.
    virtual void start(platform::DispatchQueue queue, UpdateHandler handler) = 0;
    // No update is handed to the queue once this returns.
    virtual void cancel() = 0;
    virtual NetworkPath currentPath() const = 0;
};

// The kernel's view through rtnetlink: links, addresses and routes.
std::unique_ptr<PathMonitor> makeSystemPathMonitor();

// Whether the network is reachable, as a flag and to a listener. The listener is called on the
// monitor queue for every path update while monitoring (also when nothing changed); a listener
// that touches the user interface moves to the main queue itself.
class NetworkMonitor {
public:
    using Listener = std::function<void(ReachabilityStatus)>;
    using PathMonitorFactory = std::function<std::unique_ptr<PathMonitor>()>;

    // Watches the system's network.
    NetworkMonitor();
    // Watches what the factory's monitors report (a stand-in in tests).
    explicit NetworkMonitor(PathMonitorFactory factory);
    // Stops monitoring; the listener is not called again.
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    void setListener(Listener listener);
    // True when the last path update while monitoring was satisfied. Safe on any thread.
    bool isReachable() const { return state_->reachable.load(); }
    // True between start() and stop().
    bool isEnabled() const { return enabled_.load(); }

    // Begins monitoring; nothing happens while already monitoring.
    void start();
    // Ends monitoring: not reachable at once, without a listener call. start() may follow.
    void stop();
    NetworkPath currentPath() const;

private:
    struct State {
        std::atomic<bool> reachable{false};
        // Updates of an earlier start are stale once it was stopped.
        std::atomic<std::uint64_t> generation{0};
        std::mutex mutex;
        Listener listener;
    };

    const PathMonitorFactory factory_;
    const platform::DispatchQueue monitorQueue_;
    const std::shared_ptr<State> state_ = std::make_shared<State>();
    std::atomic<bool> enabled_{false};
    mutable std::mutex mutex_;
    std::unique_ptr<PathMonitor> monitor_;
};

} // namespace foundation::network
