#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/ports/LifecyclePorts.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/session/SKSessionMessageDelegate.h"

namespace platform {
class UserDefaults;
}
namespace vitrane::core {
class Package;
struct Product;
struct Store;
} // namespace vitrane::core
namespace vitrane::ui {
class ViewData;
}
namespace vitrane::webbridge {
class Session;
}

namespace vitrane::app {

class AnalyticsEvents;
class SignKitDisplay;

// The application's side of the web bridge: starts the web session for the open package and
// stops it when the package goes, answers the pages' messages (the device query, analytics,
// native pages, the locale, content resets), forwards the session's log lines and errors into
// the application log, and tells the pages when the screensaver comes and goes. One per
// application, kept by the lifecycle. The operations that disable auto-refresh, register or clear
// exit notifications and animate the status bar or the window keep the session's not-configured
// answers.
//
// Page messages arrive on the commands' workers; every step that reads the screen, the package
// or the defaults runs on the main queue, and the answer completes from there.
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
    // The analytics types of tracked page actions and states (the page's text names the event).
    static constexpr std::string_view trackActionEventType = "SignKit-action";
    static constexpr std::string_view trackStateEventType = "SignKit-state";
    // The selected store's number in the standard defaults, read without a bootstrapped store.
    static constexpr std::string_view storeNumberKey = "storeNumber";

    struct Collaborators {
        // The shared web session when null.
        webbridge::Session* session = nullptr;
        // The standard defaults when null.
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // Whether configuration profiles are installed (debug lines pass then); none: never.
        std::function<bool()> hasInstalledProfiles;
        // The default centre when null.
        platform::NotificationCenter* notificationCenter = nullptr;
        // The screen (the root view controller); none answers as while nothing is shown.
        std::shared_ptr<SignKitDisplay> display{};
        // Where tracked page events go; the installed recorder when null.
        std::shared_ptr<AnalyticsEvents> analytics{};
        // What the device query reads besides the session's prices, each asked on the main
        // thread. Left out: not in builder preview, no bootstrapped store or hero products, the
        // serial number of the device facts.
        std::function<bool()> isBuilderPreviewMode{};
        // The package opened last as a document, while it lives; the analytics manager's when
        // left out.
        std::function<std::shared_ptr<core::Package>()> lastOpenedPackage{};
        std::function<std::optional<core::Store>()> bootstrappedStore{};
        std::function<std::optional<std::vector<core::Product>>()> bootstrappedHeroProducts{};
        std::function<std::string()> serialNumber{};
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

    // SKSessionMessageDelegate. The store number comes from the package in builder preview, else
    // from the bootstrapped store, else from the "storeNumber" default.
    webbridge::DelegateAnswer<webbridge::DataResponseObject<webbridge::QueryDeviceResponseModel>>
    didReceiveMessageQueryDevice() override;
    // An analytics event of type "SignKit-action" named by the page's action, one value per entry.
    webbridge::DelegateAnswer<bool> didReceiveMessageAnalyticsTrackAction(
        const webbridge::TrackActionModel& action) override;
    webbridge::DelegateAnswer<bool> didReceiveMessageAnalyticsTrackState(
        const webbridge::TrackStateModel& state) override;
    // Applications, addresses and the camera are not opened: false.
    webbridge::DelegateAnswer<bool> didReceiveMessageLaunchAppWithBundleId(
        const webbridge::LaunchAppWithBundleIdModel& model) override;
    webbridge::DelegateAnswer<bool> didReceiveMessageLaunchUrlWithPath(
        const webbridge::LaunchUrlWithPathModel& model) override;
    webbridge::DelegateAnswer<bool> didReceiveMessageLaunchCamera(const webbridge::LaunchCameraModel& camera) override;
    // Presents the page through the presenter of the asking web view (false without one) and
    // follows the shown page's dismissals from now on, in place of the earlier page's.
    webbridge::DelegateAnswer<bool> didReceiveMessageLaunchPage(
        const webbridge::LaunchPageModel& page, const std::string& webViewIdentifier) override;
    // Switches the open package to the locale (an error when its store does not offer it) and
    // keeps a non-empty route for the web views built next.
    webbridge::DelegateAnswer<bool> didReceiveMessageSetLocale(const webbridge::LocaleInfoModel& info) override;
    // Any other message: the content reset (handle).
    webbridge::DelegateAnswer<webbridge::DataResponseObject<webbridge::JSONMessageModel>> didReceiveMessage(
        const webbridge::JSONMessageModel& other) override;

    // The reset-content message: reloads the package, rebuilds every web view or the asking one.
    // Answers {"success":true} with the flag true, or the failure (a text that is not JSON: the
    // parser's error; no "resetContent" action: invalidAction; a message that does not decode:
    // the decoder's error; the reset's own errors).
    using HandleResult = foundation::Result<std::pair<std::string, bool>, webbridge::ErrorObject>;
    foundation::Future<HandleResult> handle(const std::string& jsonMessage);
    using ResetResult = foundation::Result<std::monostate, webbridge::ErrorObject>;
    // Stops the session and, with a document open, starts it again for the same package and
    // locale and has every web-view node render again.
    foundation::Future<ResetResult> rebuildAllWebViews();
    // Drops the preloaded web view of that identifier and has the nodes of that identifier render
    // again; the session keeps running.
    foundation::Future<ResetResult> rebuildWebView(const std::string& identifier);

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
    // Main thread.
    webbridge::QueryDeviceResponseModel deviceRecord() const;
    bool launchPage(const webbridge::LaunchPageModel& page, const std::string& webViewIdentifier);
    std::optional<webbridge::ErrorObject> setLocale(const webbridge::LocaleInfoModel& info);
    using CollectedWebViews = foundation::Result<std::vector<std::shared_ptr<ui::ViewData>>, webbridge::ErrorObject>;
    CollectedWebViews collectWebViews() const;
    bool trackEvent(const std::string& type, const std::string& name, const std::map<std::string, std::string>& data);
    std::shared_ptr<AnalyticsEvents> analytics() const;

    Collaborators collaborators_;
    std::vector<platform::AnyCancellable> cancellables_;
    // The dismissals of the page shown at the last page launch (main thread).
    platform::AnyCancellable didDismissViewPublisher_;
};

} // namespace vitrane::app
