#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewengine/node/UserEvent.h"

namespace vitrane::app {

// The failure an "AppError" event names.
enum class AnalyticsAppErrorKind {
    packageDownload,
    packageInstall,
    deviceRegistration,
    storeNotFound,
    fetchPricing,
    fetchPlano,
    appMemoryWarning,
    logsUpload,
    generic,
};
// "package download error", "store not found", ...: the value of the "AppError" attribute.
std::string_view text(AnalyticsAppErrorKind kind);

// The catalogue of the application's own analytics events: type, name and attributes of each.
class AnalyticsAppEvent {
public:
    enum class Case {
        sessionEnd,
        exitAttractLoop,
        visibleResetTimerInterrupted,
        appCrashed,
        appError,
        sessionStart,
        enterAttractLoop,
        quitApp,
        backgroundApp,
        openNotification,
        openApp,
        visibleResetTimerStarted,
        visibleResetTimerCompleted,
        isFirstLaunch,
        appVersionChanged,
        appDidLaunch,
        windowClosed,
        windowMinimized,
        windowZoomed,
    };

    // A case that carries nothing (a case with a value gets its value's zero).
    explicit AnalyticsAppEvent(Case eventCase)
        : case_(eventCase)
    {
    }
    static AnalyticsAppEvent sessionEnd(std::int64_t seconds);
    // Durations are written in whole seconds, truncated toward zero.
    static AnalyticsAppEvent exitAttractLoop(double seconds);
    static AnalyticsAppEvent visibleResetTimerInterrupted(double remainingSeconds);
    static AnalyticsAppEvent appCrashed(std::string classification);
    static AnalyticsAppEvent appError(AnalyticsAppErrorKind kind);

    Case eventCase() const { return case_; }
    std::string_view eventType() const;
    std::string_view eventName() const;
    // One attribute for the cases with a value (empty binding identifier), none for the others.
    std::vector<vitrane::ui::EventValue> eventAttributes() const;

private:
    AnalyticsAppEvent(Case eventCase, std::string value)
        : case_(eventCase)
        , value_(std::move(value))
    {
    }

    Case case_;
    std::string value_;
};

// Writes the catalogue entry through the installed analytics recorder.
void logAppEvent(const AnalyticsAppEvent& event);

} // namespace vitrane::app
