#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/settings/SettingsZudContentData.h"
#include "platform/ui/description/Component.h"

namespace vitrane::app {

class Lifecycle;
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

// The settings window's "Content" pane: created with no arguments, it observes the application's
// session and server reachability; its content-data object is made by the factory once, when the
// pane first takes its place in the view tree, and kept with the pane's state for as long as it
// keeps that place. Main thread only.
class SettingsZudContent : public platform::ui::Component {
public:
    using LifecycleSource = std::function<std::shared_ptr<Lifecycle>()>;
    using DataFactory = std::function<std::shared_ptr<SettingsZudContentData>(std::shared_ptr<Lifecycle>)>;

    // The application's lifecycle as every pane reaches it (the application delegate's, made at
    // its first read); the program sets it before any window exists.
    static void setApplicationLifecycle(LifecycleSource source);
    // How the panes make their content data from the lifecycle; SettingsZudContentData::make when
    // not set.
    static void setDataFactory(DataFactory factory);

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
