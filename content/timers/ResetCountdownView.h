#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "content/timers/ResetCountdownData.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

// The countdown's conversation with the presentation shell, on the default centre: the view
// posts ready 0.1 s after it shows, the shell answers activate, and the view ends with completed
// at zero or, after the shell's stop, interrupted with "remainingTime" (the seconds left).
inline constexpr std::string_view resetCountdownActivateNotification = "QVA.ResetCountdown.activate";
inline constexpr std::string_view resetCountdownReadyNotification = "QVA.ResetCountdown.ready";
inline constexpr std::string_view resetCountdownStopNotification = "QVA.ResetCountdown.stop";
inline constexpr std::string_view resetCountdownCompletedNotification = "QVA.ResetCountdown.completed";
inline constexpr std::string_view resetCountdownInterruptedNotification = "QVA.ResetCountdown.interrupted";
inline constexpr std::string_view resetCountdownRemainingTimeKey = "remainingTime";

// The last seconds before the demonstration resets: the remaining seconds, in the node's text
// colour and font and the locale's digits, inside a ring (an arc of 260° stroked with a conic
// gradient from the clear ring colour to the ring colour) that turns once a second while the
// countdown runs. Counts `countDownInterval` down once a second after activate; its tick source
// (a TimerManager starting at 45) lives with the view's state. Takes all the space offered.
class ResetCountdownView : public platform::ui::Component {
public:
    ResetCountdownView(std::int64_t countDownInterval, std::string locale, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<ui::ContentProvider> contentProvider, bool isAnimating = false, std::int64_t remainingTime = 0,
        std::shared_ptr<ui::ViewData> defaultValue = nullptr);

    // The view of a countdown, for a content provider's builder of complex views.
    static platform::ui::View make(std::int64_t countDownInterval, std::string locale,
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<ui::ContentProvider> contentProvider);

    std::int64_t countDownInterval() const { return countDownInterval_; }
    const std::string& locale() const { return locale_; }
    const ui::ViewData& viewData() const { return *viewData_; }
    // The node's payload (its variations made from the node's), or the defaults.
    ResetCountdownData customData() const;
    const ui::ContentProvider& contentProvider() const { return *contentProvider_; }
    const ui::ViewData& defaultValue() const { return *defaultValue_; }

    // The payload's ring colour after its variations; white when it names no colour.
    platform::ui::Color resolvedRingColor() const;
    // The number in the locale's digits, plain and ungrouped; empty when it cannot be formatted.
    std::string formattedRemainingTime(std::int64_t seconds) const;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "ResetCountdownView"; }
    std::string arguments() const override;

    // The run of one countdown on screen (declared in the source).
    class Countdown;

private:
    std::int64_t countDownInterval_;
    std::string locale_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<ui::ContentProvider> contentProvider_;
    bool initialIsAnimating_;
    std::int64_t initialRemainingTime_;
    std::shared_ptr<ui::ViewData> defaultValue_;
};

} // namespace vitrane::core
