#pragma once

#include <memory>
#include <string>

#include "platform/notifications/DistributedNotificationCenter.h"

namespace platform {

// Distributed notifications as signals on the session bus: the signal "Notification" of the
// interface "com.vitrane.DistributedNotifications" at the object path
// "/com/vitrane/DistributedNotifications", carrying the name and the user info entries whose
// values are texts (a{ss}); other values and the object do not travel. Signals from any sender
// are taken, except this connection's own (they were posted here already). `busAddress` empty:
// the session bus of the environment. Without a bus nothing is sent or received.
std::unique_ptr<DistributedNotificationTransport> makeSessionBusNotificationTransport(std::string busAddress = {});

// Sends one distributed notification on the bus at `busAddress` (the session bus when empty) from
// a connection of its own, as another program would; returns whether it was sent.
bool sendSessionBusNotification(const Notification& notification, const std::string& busAddress = {});

} // namespace platform
