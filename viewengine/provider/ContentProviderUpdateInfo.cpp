#include "viewengine/provider/ContentProviderUpdateInfo.h"

#include <utility>

#include "platform/notifications/NotificationCenter.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

void postContentUpdate(ContentProviderUpdateInfo info)
{
    platform::NotificationCenter::defaultCenter().post(
        customContentUpdatedNotification, platform::AnyObject::value(std::move(info)));
}

const ContentProviderUpdateInfo* contentUpdateInfo(const platform::Notification& notification)
{
    return notification.object.get<ContentProviderUpdateInfo>();
}

bool updateConcernsNode(const platform::Notification& notification, std::string_view observedProvider,
    const ViewData& node, const ContentProvider& contentProvider)
{
    const auto* info = contentUpdateInfo(notification);
    if (!info || info->providerIdentifier != observedProvider)
        return false;
    return !info->updatedContentPrefix || contentProvider.shouldUpdate(node, *info->updatedContentPrefix);
}

} // namespace vitrane::ui
