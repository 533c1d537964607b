#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Announcer;
class NotificationCenter;
} // namespace platform

namespace vitrane::app {

class Lifecycle;
class PlanogramViewSyncData;

// What the planogram sync sheet and its pages reach outside their model. Every member may be left
// empty: the application's own is used then.
struct PlanogramViewInputs {
    // Makes the sync model of one presentation of the sheet; PlanogramViewSyncData::make() when
    // empty.
    std::function<std::shared_ptr<PlanogramViewSyncData>()> makeModel;
    // Whether the device is an internal one (configuration profiles are known to be installed);
    // when empty, the application's configuration answers (no lifecycle: not internal).
    std::function<bool()> hasInstalledProfiles;
    // Removes the demo content on show (the content tab's data: closes the document and removes
    // its package) before an installation; when empty, the sync model's own content-tab data does.
    std::function<void()> removeDemoContent;
    // Where spoken announcements go; platform::Announcer::shared() when null.
    std::shared_ptr<platform::Announcer> announcer;
    // Where "Lifecycle.packageChanged" is heard; the default centre when null. It must outlive the
    // views.
    platform::NotificationCenter* notificationCenter = nullptr;

    // The members above with the application's defaults filled in.
    bool internalDevice() const;
    std::shared_ptr<platform::Announcer> announcerOrShared() const;
    platform::NotificationCenter& notificationCenterOrDefault() const;
    std::shared_ptr<PlanogramViewSyncData> makeSyncModel() const;
};

// The page the sync screen's Next link pushes: the planogram's details.
struct PlanogramDetailsPage {
    std::string description() const { return "PlanogramDetailsPage"; }
    bool operator==(const PlanogramDetailsPage&) const = default;
};

} // namespace vitrane::app
