#pragma once

#include <memory>

#include "foundation/network/NetworkMonitor.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {
class NetworkRequestManager;
}

namespace vitrane::app {

// Whether the content server can be reached: each time the network path becomes usable the
// server's health endpoint is asked, and its answer, or the loss of the path, sets isReachable.
// Checks are not de-duplicated: the answer that arrives last decides. Used on the main queue.
class ServerReachabilityManager : public platform::ObservableObject,
                                  public std::enable_shared_from_this<ServerReachabilityManager> {
public:
    struct Collaborators {
        // Sends the health requests.
        std::shared_ptr<vitrane::core::NetworkRequestManager> requestManager;
        // The network paths watched; the system's when empty.
        foundation::network::NetworkMonitor::PathMonitorFactory pathMonitors;
    };

    // Made listening.
    static std::shared_ptr<ServerReachabilityManager> make(Collaborators collaborators);
    // Stops the monitor; late updates and answers find nobody.
    ~ServerReachabilityManager() override;

    foundation::network::NetworkMonitor& networkMonitor() { return *networkMonitor_; }
    // True after a successful health answer; false at first, after a failed one or a lost path.
    platform::Published<bool> isReachable{this, false};
    // Whether the network path is usable, as the monitor last reported it (on the main queue).
    platform::Published<bool> isNetworkReachable{this, false};

    // Installs the listener and starts the monitor; called once, by make().
    virtual void startListening();
    // Asks the server's health endpoint; a 2xx answer makes the server reachable, anything
    // else sends "No server connectivity" and makes it unreachable.
    virtual void checkServerConnectivity();

private:
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Use make().
    ServerReachabilityManager(Collaborators collaborators, Passkey);

private:
    Collaborators collaborators_;
    std::unique_ptr<foundation::network::NetworkMonitor> networkMonitor_;
};

} // namespace vitrane::app
