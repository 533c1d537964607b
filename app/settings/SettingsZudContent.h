#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/settings/SettingsZudContentData.h"
#include "content/backend/Country.h"
#include "content/dataservices/Store.h"
#include "platform/ui/description/Component.h"

namespace vitrane::app {

class Lifecycle;
struct PlanogramViewInputs;
class ServerReachabilityManager;
class Session;

// Opens one of the application's window groups by its identifier ("storeSearch"); outside a
// window that can open others it does nothing.
struct OpenWindowAction {
    std::function<void(const std::string& identifier)> action;

    void operator()(const std::string& identifier) const
    {
        if (action)
            action(identifier);
    }
    std::string description() const { return action ? "OpenWindowAction" : "OpenWindowAction(none)"; }
};

struct OpenWindowKey {
    using Value = OpenWindowAction;
    static constexpr const char* name = "openWindow";
    static Value defaultValue() { return {}; }
};

// The content tab's model, for the views inside the tab (the planogram sync sheet among them).
struct SettingsZudContentDataKey {
    using Value = std::shared_ptr<SettingsZudContentData>;
    static constexpr const char* name = "settingsZudContentData";
    static Value defaultValue() { return nullptr; }
};

// The settings window's "Content" pane: created with no arguments, it observes the application's
// session and server reachability; its content-data object is made by the factory once, when the
// pane first takes its place in the view tree, and kept with the pane's state for as long as it
// keeps that place. Main thread only.
//
// Without a server token it shows only the Reconfigure row; with one (even empty) the content
// form: the installed demo content (its removal behind an alert), region, store and planogram
// sync, and on internal devices (configuration profiles installed) the store search buttons and
// the builder previews. The whole form is disabled, and the package titles redacted, while the
// store-demo daemon reports the device locked (asked at each rendering). The package-change and
// activation listeners live exactly as long as their sections are shown.
class SettingsZudContent : public platform::ui::Component {
public:
    using LifecycleSource = std::function<std::shared_ptr<Lifecycle>()>;
    using DataFactory = std::function<std::shared_ptr<SettingsZudContentData>(std::shared_ptr<Lifecycle>)>;

    // The application's lifecycle as every pane reaches it: the one ApplicationAssembly launched,
    // set before any window exists.
    static void setApplicationLifecycle(LifecycleSource source);
    // That lifecycle (null when no source is set); the store search window reaches it too.
    static std::shared_ptr<Lifecycle> applicationLifecycle();
    // How the panes make their content data from the lifecycle; SettingsZudContentData::make when
    // not set.
    static void setDataFactory(DataFactory factory);
    // Whether the device is locked now; QVADemodManager::sharedManager()->isFrozen() when not set.
    static void setDeviceLockSource(std::function<bool()> source);
    // What the planogram sync sheet is given (its model's ports); the application's own when not
    // set. The tab's own removal of the demo content is used where none is given.
    static void setPlanogramInputs(std::function<PlanogramViewInputs()> source);

    // The set-up section's handlers.
    // A region chosen other than the selected store's (the store cleared, the list emptied and
    // the new region's stores requested); also when no store is selected, so that a unit without
    // a store can get the stores of the region chosen.
    static void regionChanged(SettingsZudContentData& data, const std::optional<vitrane::core::Country>& from,
        const std::optional<vitrane::core::Country>& to);
    // A store the session holds: its country becomes the region, the system data service's stores
    // of that country (when it has an entry) the list, and the store the selection.
    static void sessionStoreChanged(SettingsZudContentData& data, const std::optional<vitrane::core::Store>& store);
    // Two countries are the same region when both their codes are equal.
    static bool sameRegion(const vitrane::core::Country& a, const vitrane::core::Country& b);

    // A package's title (redacted while `locked`) above its identifier; `id` names the title.
    static platform::ui::View packageSummary(
        const SettingsZudContentData::PackageDetails& package, bool locked, const std::string& id);

    // The lifecycle's session (made by the lifecycle's first read when none exists yet) and
    // server reachability; nothing is sent or loaded.
    SettingsZudContent();

    const std::shared_ptr<Session>& session() const { return session_; }
    const std::shared_ptr<ServerReachabilityManager>& serverReachability() const { return serverReachability_; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // The pane's state fields, kept by the view system with the pane's place.
    struct PaneState {
        std::shared_ptr<SettingsZudContentData> data;
        bool showPlanoSync = false;
        bool showConfirmPackageDeleteAlert = false;
        std::optional<SettingsZudContentData::PackageDetails> packageIsLoading;
        std::string searchFieldText;
    };

private:
    std::shared_ptr<Session> session_;
    std::shared_ptr<ServerReachabilityManager> serverReachability_;
};

} // namespace vitrane::app
