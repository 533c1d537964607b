#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vitrane::app {

// What the unit shows as a whole. A reset countdown holds the state to take when it completes,
// so the value is recursive: that payload is kept in a shared, never-changed box.
class DisplayState {
public:
    enum class Case {
        resetCountdown,
        interstitialDuringScreenSaver,
        landingContent,
        interstitialContent,
        screenSaver,
        blackout,
    };

    static DisplayState resetCountdown(DisplayState stateAfterwards);
    // An interstitial over the screensaver, for a duration in seconds.
    static DisplayState interstitialDuringScreenSaver(double seconds);
    static DisplayState landingContent() { return DisplayState(Case::landingContent); }
    static DisplayState interstitialContent() { return DisplayState(Case::interstitialContent); }
    static DisplayState screenSaver() { return DisplayState(Case::screenSaver); }
    static DisplayState blackout() { return DisplayState(Case::blackout); }

    Case kind() const { return case_; }
    bool is(Case kind) const { return case_ == kind; }
    // The countdown's following state; null for the other cases.
    const DisplayState* stateAfterwards() const { return stateAfterwards_.get(); }
    // The interstitial's duration; nothing for the other cases.
    std::optional<double> duration() const;

    // Same case and equal payloads (a countdown's following state compared recursively).
    bool operator==(const DisplayState& other) const;

    // The case name, with the payload in parentheses for the two payload cases:
    // "resetCountdown(stateAfterwards: blackout)", "interstitialDuringScreenSaver(for: 5.0)".
    std::string description() const;

private:
    explicit DisplayState(Case kind)
        : case_(kind)
    {
    }

    Case case_;
    std::shared_ptr<const DisplayState> stateAfterwards_;
    double duration_ = 0;
};

} // namespace vitrane::app
