#include "app/shell/DisplayState.h"

#include <charconv>
#include <cmath>

namespace vitrane::app {

namespace {

// The shortest text that reads back as the same number, with ".0" on whole numbers.
std::string displayStateNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

DisplayState DisplayState::resetCountdown(DisplayState stateAfterwards)
{
    DisplayState state(Case::resetCountdown);
    state.stateAfterwards_ = std::make_shared<const DisplayState>(std::move(stateAfterwards));
    return state;
}

DisplayState DisplayState::interstitialDuringScreenSaver(double seconds)
{
    DisplayState state(Case::interstitialDuringScreenSaver);
    state.duration_ = seconds;
    return state;
}

std::optional<double> DisplayState::duration() const
{
    if (case_ != Case::interstitialDuringScreenSaver)
        return std::nullopt;
    return duration_;
}

bool DisplayState::operator==(const DisplayState& other) const
{
    if (case_ != other.case_)
        return false;
    switch (case_) {
    case Case::resetCountdown:
        return *stateAfterwards_ == *other.stateAfterwards_;
    case Case::interstitialDuringScreenSaver:
        return duration_ == other.duration_;
    default:
        return true;
    }
}

std::string DisplayState::description() const
{
    switch (case_) {
    case Case::resetCountdown:
        return "resetCountdown(stateAfterwards: " + stateAfterwards_->description() + ")";
    case Case::interstitialDuringScreenSaver:
        return "interstitialDuringScreenSaver(for: " + displayStateNumberText(duration_) + ")";
    case Case::landingContent:
        return "landingContent";
    case Case::interstitialContent:
        return "interstitialContent";
    case Case::screenSaver:
        return "screenSaver";
    case Case::blackout:
        return "blackout";
    }
    return "unknown";
}

} // namespace vitrane::app
