#include "app/updates/LegacyPushManager.h"

#include <utility>

namespace vitrane::app {

std::shared_ptr<BasePushManager> makePushManager(bool isSarvoPersistentStore, PushManager::Collaborators collaborators)
{
    if (isSarvoPersistentStore)
        return std::make_shared<PushManager>(std::move(collaborators));
    return std::make_shared<LegacyPushManager>(std::move(collaborators));
}

} // namespace vitrane::app
