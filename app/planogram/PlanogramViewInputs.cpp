#include "app/planogram/PlanogramViewInputs.h"

#include "app/configuration/Configuration.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/planogram/PlanogramViewSyncData.h"
#include "app/session/SystemInformation.h"
#include "platform/accessibility/Announcer.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::app {

bool PlanogramViewInputs::internalDevice() const
{
    if (hasInstalledProfiles)
        return hasInstalledProfiles();
    const auto lifecycle = SystemInformation::shared()->lifecycle();
    if (!lifecycle || !lifecycle->configuration())
        return false;
    const auto profiles = lifecycle->configuration()->installedProfiles();
    return profiles && !profiles->empty();
}

std::shared_ptr<platform::Announcer> PlanogramViewInputs::announcerOrShared() const
{
    return announcer ? announcer : platform::Announcer::shared();
}

platform::NotificationCenter& PlanogramViewInputs::notificationCenterOrDefault() const
{
    return notificationCenter ? *notificationCenter : platform::NotificationCenter::defaultCenter();
}

std::shared_ptr<PlanogramViewSyncData> PlanogramViewInputs::makeSyncModel() const
{
    return makeModel ? makeModel() : PlanogramViewSyncData::make();
}

} // namespace vitrane::app
