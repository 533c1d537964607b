#pragma once

#include <string>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::core {

// The kind of item an activity window reports on.
enum class ActivityType { Package, Page, Component, Assets };
constexpr auto rawValues(ActivityType)
{
    return foundation::rawValueTable<ActivityType>({{ActivityType::Package, "Package"}, {ActivityType::Page, "Page"},
        {ActivityType::Component, "Component"}, {ActivityType::Assets, "Assets"}});
}

// What an activity window says is happening.
enum class ActivityStatus { downloading, fetchingAssets, saving, fetchingContent, archivingPackage };
constexpr auto rawValues(ActivityStatus)
{
    return foundation::rawValueTable<ActivityStatus>({{ActivityStatus::downloading, "downloading"},
        {ActivityStatus::fetchingAssets, "fetchingAssets"}, {ActivityStatus::saving, "saving"},
        {ActivityStatus::fetchingContent, "fetchingContent"}, {ActivityStatus::archivingPackage, "archivingPackage"}});
}
// "Fetching Assets" and so on.
std::string_view displayText(ActivityStatus status);

// The one line of progress an activity window shows while content comes in. Not observable: a
// display reads the fields when told to (the asset fetch posts "Package.activityItems").
class ActivityWindowProgress {
public:
    // The process's one instance; main thread only (checked in debug builds).
    static ActivityWindowProgress& shared();

    std::string activityStatus;
    ActivityType activityType = ActivityType::Package;
    std::string activityName;
    double completedPercentage = 0;
    double percentage = 0;
    bool reset = false;

    // Sets the status text, the type (Package for a text that names none) and the name; starts
    // again from 0 on reset or an increment of -1, else adds the increment, at most 100.
    void update(ActivityStatus status, std::string_view type, std::string name, bool reset, double increment);
};

} // namespace vitrane::core
