#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/lifecycle/LifecyclePorts.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/session/SKSessionMessageDelegate.h"

namespace platform {
class UserDefaults;
}
namespace vitrane::webbridge {
class Session;
}

namespace vitrane::app {

// The application's side of the web bridge: starts the web session for the open package and
// stops it when the package goes, forwards the session's log lines and errors into the
// application log, and tells the pages when the screensaver comes and goes. One per application,
// kept by the lifecycle. The page messages keep the session's not-configured answers until the
// application answers them.
class SignKitManager final : public LifecycleWebContent,
                             public webbridge::SKSessionMessageDelegate,
                             public webbridge::SKErrorDelegate,
                             public webbridge::SKLoggingDelegate,
                             public std::enable_shared_from_this<SignKitManager> {
public:
    // The locale route a page chose last; the web views read it when they are built.
    static constexpr std::string_view userSelectionLocaleWebViewRouteKey = "UserSelection.Locale.WebViewRoute";
    static constexpr std::string_view scriptName = "SignKit";
    static constexpr std::string_view scheme = "SignKit";
    static constexpr std::string_view logPrefix = "SignKit: ";

    struct Collaborators {
        // The shared web session when null.
        webbridge::Session* session = nullptr;
        // The standard defaults when null.
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // Whether configuration profiles are installed (debug lines pass then); none: never.
        std::function<bool()> hasInstalledProfiles;
        // The default centre when null.
        platform::NotificationCenter* notificationCenter = nullptr;
    };
    // Subscribes to the two screensaver notifications at once, for its whole life.
    static std::shared_ptr<SignKitManager> make(Collaborators collaborators);
    static std::shared_ptr<SignKitManager> make();
    ~SignKitManager() override;

    // Configures the session for the package folder (its absolute "file:" address) and the
    // preferred index folder (the package's locale), registers this manager as its three
    // delegates and starts it.
    void startSession(const std::string& packageAddress, const std::string& locale) override;
    // Forgets the locale route and stops the session, dropping its preloaded web views.
    void stopAndCleanup() override;

    // SKErrorDelegate
    void didReport(const webbridge::ErrorObject& error) override;
    // SKLoggingDelegate
    webbridge::Logger::Level logLevel() const override;
    void log(webbridge::Logger::Level level, std::string_view file, std::string_view function, std::uint32_t line,
        std::string_view message) override;

    // Sends {"action": "lifecycleEvent", "params": {"event": event}} to every web view.
    void sendLifecycleEvent(const std::string& event) const;

private:
    explicit SignKitManager(Collaborators collaborators);
    void subscribe();

    Collaborators collaborators_;
    std::vector<platform::AnyCancellable> cancellables_;
};

} // namespace vitrane::app
