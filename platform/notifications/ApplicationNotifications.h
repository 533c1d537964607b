#pragma once

#include <string_view>

namespace platform {

// The application's activity, posted on NotificationCenter::defaultCenter() by the window host as
// its window gains and loses the focus, and as the program ends. Main thread.
struct ApplicationNotification {
    ApplicationNotification() = delete;
    static constexpr std::string_view willBecomeActive = "ApplicationWillBecomeActiveNotification";
    static constexpr std::string_view didBecomeActive = "ApplicationDidBecomeActiveNotification";
    static constexpr std::string_view willResignActive = "ApplicationWillResignActiveNotification";
    static constexpr std::string_view didResignActive = "ApplicationDidResignActiveNotification";
    static constexpr std::string_view willTerminate = "ApplicationWillTerminateNotification";
};

} // namespace platform
