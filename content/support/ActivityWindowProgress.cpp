#include "content/support/ActivityWindowProgress.h"

#include "platform/support/NoDestructor.h"
#include "platform/ui/runtime/MainThread.h"

namespace vitrane::core {

std::string_view displayText(ActivityStatus status)
{
    switch (status) {
    case ActivityStatus::downloading:
        return "Downloading";
    case ActivityStatus::fetchingAssets:
        return "Fetching Assets";
    case ActivityStatus::saving:
        return "Saving";
    case ActivityStatus::fetchingContent:
        return "Fetching Content";
    case ActivityStatus::archivingPackage:
        return "Archiving Package";
    }
    return "";
}

ActivityWindowProgress& ActivityWindowProgress::shared()
{
    platform::ui::requireMainThread("ActivityWindowProgress");
    static platform::NoDestructor<ActivityWindowProgress> progress;
    return *progress;
}

void ActivityWindowProgress::update(
    ActivityStatus status, std::string_view type, std::string name, bool resetPercentage, double increment)
{
    activityStatus = std::string(displayText(status));
    activityType = foundation::fromRawValue<ActivityType>(type).value_or(ActivityType::Package);
    activityName = std::move(name);
    if (resetPercentage)
        completedPercentage = 0;
    if (increment == -1) {
        completedPercentage = 0;
    } else {
        completedPercentage += increment;
        if (completedPercentage > 100)
            completedPercentage = 100;
    }
}

} // namespace vitrane::core
