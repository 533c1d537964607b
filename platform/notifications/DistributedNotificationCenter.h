#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/notifications/NotificationCenter.h"

namespace platform {

// Carries system-wide notifications between processes. The desktop's
// transport (signals on the session bus) plugs in here; without one, a
// distributed centre simply never receives anything.
class DistributedNotificationTransport {
public:
    // Called, on any thread, for each notification that arrives from outside.
    using Receiver = std::function<void(Notification)>;

    virtual ~DistributedNotificationTransport() = default;
    virtual void start(Receiver receiver) = 0;
    // After stop() returns the receiver is not called again.
    virtual void stop() = 0;
    // Sends a notification to other processes (its object does not travel).
    virtual void send(const Notification& notification) = 0;
};

// A notification centre whose notifications come from, and go to, other
// processes through a transport. Observing works as on any centre.
class DistributedNotificationCenter : public NotificationCenter {
public:
    DistributedNotificationCenter() = default;
    ~DistributedNotificationCenter();

    static DistributedNotificationCenter& defaultCenter();

    // Set at start-up, before notifications flow. Replaces the transport
    // (stopping the old one) and starts the new one;
    // what it receives is posted here on the thread it arrives on.
    void setTransport(std::unique_ptr<DistributedNotificationTransport> transport);
    bool hasTransport() const { return transport_ != nullptr; }

    // Posts locally and sends through the transport when there is one.
    void postDistributed(const Notification& notification);

private:
    std::unique_ptr<DistributedNotificationTransport> transport_;
};

} // namespace platform
