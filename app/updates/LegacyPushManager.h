#pragma once

#include <memory>

#include "app/updates/PushManager.h"

namespace vitrane::app {

class BasePushManager;

// The push manager of a store whose computers keep no application data in the daemon's
// persistent storage and are frozen between update windows. The content check, the pending
// updates and each kind's update are the push manager's own; what differs (PushManager::
// Differences::legacyStore) is the lock: while frozen with something to do it asks the daemon to
// unlock (30 s after an analytics flush, once until the next freeze), while unlocked with updates
// pending it asks for an update window and starts the heartbeat, it reports each applied kind at
// once (holding the reports while frozen), and the quiet period ends in freeze, which tells the
// daemon that the computer may be locked again.
class LegacyPushManager final : public PushManager {
public:
    explicit LegacyPushManager(Collaborators collaborators)
        : PushManager(std::move(collaborators), Differences::legacyStore())
    {
    }
};

// The lifecycle's push manager: the push manager when the store keeps the application's data in
// the daemon's persistent storage (Configuration::isSarvoPersistentStore), the legacy one
// otherwise.
std::shared_ptr<BasePushManager> makePushManager(bool isSarvoPersistentStore, PushManager::Collaborators collaborators);

} // namespace vitrane::app
