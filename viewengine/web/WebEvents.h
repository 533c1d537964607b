#pragma once

#include <optional>
#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// The messages the application pushes into its web pages on its own initiative: an object with
// an "action" and its "params", as a page's own commands are. Every key is required when read
// (unknown keys are ignored) and every key is written, in the order below.

// The accessibility settings pages adapt to.
struct AccessibilitySettingsModel {
    bool isScreenReaderEnabled = false;
    bool isReduceMotionEnabled = false;
    bool isSmartInvertEnabled = false;
    std::string uiContentSizeCategory = "unspecified";

    // The desktop's settings at this moment; the content size category is always "unspecified".
    static AccessibilitySettingsModel current();

    bool operator==(const AccessibilitySettingsModel&) const = default;
    static const foundation::coding::RecordCoding<AccessibilitySettingsModel>& coding();
};

struct AccessibilitySettingsEvent {
    std::string action = "accessibilitySettings";
    AccessibilitySettingsModel params;

    // The event carrying the desktop's settings at this moment.
    static AccessibilitySettingsEvent current();

    bool operator==(const AccessibilitySettingsEvent&) const = default;
    static const foundation::coding::RecordCoding<AccessibilitySettingsEvent>& coding();
};

// What happened, and to which view when it concerns one. "viewID" is left out when there is none
// (a null reads as none).
struct LifecycleEventModel {
    std::string event;
    std::optional<std::string> viewID;

    bool operator==(const LifecycleEventModel&) const = default;
    static const foundation::coding::RecordCoding<LifecycleEventModel>& coding();
};

struct LifecycleEvent {
    std::string action = "lifecycleEvent";
    LifecycleEventModel params;

    LifecycleEvent() = default;
    explicit LifecycleEvent(LifecycleEventModel params);

    bool operator==(const LifecycleEvent&) const = default;
    static const foundation::coding::RecordCoding<LifecycleEvent>& coding();
};

// The application's own lifecycle, as every web view tells its page.
enum class LifecycleEventKind {
    applicationWillResignActive,
    applicationDidBecomeActive,
    applicationWillEnterForeground,
    applicationDidEnterBackground,
    applicationWillTerminate,
};
constexpr auto rawValues(LifecycleEventKind)
{
    using K = LifecycleEventKind;
    return foundation::rawValueTable<K>({{K::applicationWillResignActive, "applicationWillResignActive"},
        {K::applicationDidBecomeActive, "applicationDidBecomeActive"},
        {K::applicationWillEnterForeground, "applicationWillEnterForeground"},
        {K::applicationDidEnterBackground, "applicationDidEnterBackground"},
        {K::applicationWillTerminate, "applicationWillTerminate"}});
}

} // namespace vitrane::ui
