#pragma once

#include <string_view>

namespace vitrane::app {

// The application's notification names, posted on the default centre.
struct LifecycleNotificationName {
    static constexpr std::string_view packageChanged = "Lifecycle.packageChanged";
    static constexpr std::string_view configurationDidChange = "QVA.configurationDidChange";
    static constexpr std::string_view accessibilityElementFocus = "QVA.accessibilityElementFocus";
    static constexpr std::string_view accessibilityElementDeFocus = "QVA.accessibilityElementDeFocus";
    static constexpr std::string_view blackoutModeDidBegin = "QVA.blackoutModeDidBegin";
    static constexpr std::string_view normalModeDidBegin = "QVA.normalModeDidBegin";
    static constexpr std::string_view screenSaverDidShow = "QVA.screenSaverDidShow";
    static constexpr std::string_view screenSaverDidHide = "QVA.screenSaverDidHide";
    // The set-up waits for the staff's store and planogram in the administration window.
    static constexpr std::string_view administrationNeeded = "QVA.administrationNeeded";
};

} // namespace vitrane::app
