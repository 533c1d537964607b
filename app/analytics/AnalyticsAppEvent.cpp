#include "app/analytics/AnalyticsAppEvent.h"

#include <array>

#include "app/ports/AnalyticsEvents.h"
#include "app/session/UserEventsSession.h"

namespace vitrane::app {

namespace {

struct Entry {
    std::string_view name;
    std::string_view type;
    // The one attribute's name; empty for the cases without a value.
    std::string_view attribute;
};

// In the order of AnalyticsAppEvent::Case.
constexpr std::array<Entry, 19> catalogue{{
    {"session-end", "touchend", "sessionDuration"},
    {"exit-attract-loop", "touchend", "attractLoopDuration"},
    {"visible-reset-timer-interrupted", "touchend", "visibleResetTimerRemainingDuration"},
    {"app-crashed", "app-crashed", "classification"},
    {"AppError", "app-error", "AppError"},
    {"session-start", "touchend", ""},
    {"enter-attract-loop", "touchend", ""},
    {"quit-app", "app-lifecycle", ""},
    {"background-app", "app-lifecycle", ""},
    {"open-notification", "touchend", ""},
    {"open-app", "touchend", ""},
    {"visible-reset-timer-started", "touchend", ""},
    {"visible-reset-timer-completed", "touchend", ""},
    {"isFirstLaunch", "app-lifecycle", ""},
    {"appVersionChanged", "app-lifecycle", ""},
    {"appDidLaunch", "app-lifecycle", ""},
    {"window-closed", "touchend", ""},
    {"window-minimized", "touchend", ""},
    {"window-zoomed", "touchend", ""},
}};

const Entry& entry(AnalyticsAppEvent::Case eventCase)
{
    return catalogue.at(static_cast<std::size_t>(eventCase));
}

std::string wholeSeconds(double seconds)
{
    return std::to_string(UserEventsSession::durationSeconds(0, seconds));
}

} // namespace

std::string_view text(AnalyticsAppErrorKind kind)
{
    switch (kind) {
    case AnalyticsAppErrorKind::packageDownload:
        return "package download error";
    case AnalyticsAppErrorKind::packageInstall:
        return "package install error";
    case AnalyticsAppErrorKind::deviceRegistration:
        return "device registration error";
    case AnalyticsAppErrorKind::storeNotFound:
        return "store not found";
    case AnalyticsAppErrorKind::fetchPricing:
        return "fetch pricing error";
    case AnalyticsAppErrorKind::fetchPlano:
        return "fetch plano error";
    case AnalyticsAppErrorKind::appMemoryWarning:
        return "app memory warning";
    case AnalyticsAppErrorKind::logsUpload:
        return "logs upload error";
    case AnalyticsAppErrorKind::generic:
        return "generic";
    }
    return "generic";
}

AnalyticsAppEvent AnalyticsAppEvent::sessionEnd(std::int64_t seconds)
{
    return {Case::sessionEnd, std::to_string(seconds)};
}

AnalyticsAppEvent AnalyticsAppEvent::exitAttractLoop(double seconds)
{
    return {Case::exitAttractLoop, wholeSeconds(seconds)};
}

AnalyticsAppEvent AnalyticsAppEvent::visibleResetTimerInterrupted(double remainingSeconds)
{
    return {Case::visibleResetTimerInterrupted, wholeSeconds(remainingSeconds)};
}

AnalyticsAppEvent AnalyticsAppEvent::appCrashed(std::string classification)
{
    return {Case::appCrashed, std::move(classification)};
}

AnalyticsAppEvent AnalyticsAppEvent::appError(AnalyticsAppErrorKind kind)
{
    return {Case::appError, std::string(text(kind))};
}

std::string_view AnalyticsAppEvent::eventType() const
{
    return entry(case_).type;
}

std::string_view AnalyticsAppEvent::eventName() const
{
    return entry(case_).name;
}

std::vector<vitrane::ui::EventValue> AnalyticsAppEvent::eventAttributes() const
{
    const auto attribute = entry(case_).attribute;
    if (attribute.empty())
        return {};
    const bool number = case_ != Case::appCrashed && case_ != Case::appError;
    return {{std::string(attribute), number && value_.empty() ? "0" : value_, ""}};
}

void logAppEvent(const AnalyticsAppEvent& event)
{
    AnalyticsEvents::Values values;
    for (auto& value : event.eventAttributes())
        values.emplace_back(std::move(value.name), std::move(value.value));
    AnalyticsEvents::shared()->logEvent(std::string(event.eventType()), std::string(event.eventName()), values);
}

} // namespace vitrane::app
