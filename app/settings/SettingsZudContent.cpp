#include "app/settings/SettingsZudContent.h"

#include <mutex>
#include <utility>

#include "app/lifecycle/Lifecycle.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/session/Session.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"

namespace vitrane::app {

namespace ui = platform::ui;

namespace {

// Set once by the program on the main thread, read there by every pane.
SettingsZudContent::LifecycleSource& paneLifecycleSource()
{
    static SettingsZudContent::LifecycleSource source;
    return source;
}

SettingsZudContent::DataFactory& paneDataFactory()
{
    static SettingsZudContent::DataFactory factory;
    return factory;
}

std::shared_ptr<Lifecycle> paneLifecycle()
{
    const auto& source = paneLifecycleSource();
    return source ? source() : nullptr;
}

// The content data of one place in the view tree: the box is the pane's state, so the object it
// comes to hold lives exactly as long as that place; the factory fills it at the first
// evaluation there.
struct PaneDataBox {
    std::shared_ptr<SettingsZudContentData> data;
};

std::string paneFlagText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

void SettingsZudContent::setApplicationLifecycle(LifecycleSource source)
{
    paneLifecycleSource() = std::move(source);
}

void SettingsZudContent::setDataFactory(DataFactory factory)
{
    paneDataFactory() = std::move(factory);
}

SettingsZudContent::SettingsZudContent()
{
    // Each read asks the application's lifecycle again, as the session and the reachability are
    // its own; the first one may make the lifecycle and with it the session.
    if (const auto lifecycle = paneLifecycle())
        session_ = lifecycle->session();
    if (const auto lifecycle = paneLifecycle())
        serverReachability_ = lifecycle->serverReachability();
}

ui::View SettingsZudContent::body(ui::BodyContext& context) const
{
    if (session_) {
        context.dependOn(session_->qvxAuthToken);
        context.dependOn(session_->selectedCountry);
        context.dependOn(session_->selectedStore);
        context.dependOn(session_->selectedProductSet);
    }
    if (serverReachability_)
        context.dependOn(serverReachability_->isReachable);

    const auto box = context.state<std::shared_ptr<PaneDataBox>>(std::make_shared<PaneDataBox>()).get();
    if (!box->data) {
        const auto& factory = paneDataFactory();
        auto lifecycle = paneLifecycle();
        box->data = factory ? factory(std::move(lifecycle)) : SettingsZudContentData::make(std::move(lifecycle));
    }
    const auto showPlanoSync = context.state<bool>(false);
    const auto showConfirmPackageDeleteAlert = context.state<bool>(false);
    const auto packageIsLoading = context.state<std::optional<SettingsZudContentData::PackageDetails>>(std::nullopt);
    const auto searchFieldText = context.state<std::string>(std::string());
    const auto openWindow = context.environment<OpenWindowKey>();
    (void)openWindow;
    if (box->data)
        context.dependOn(*box->data);

    // The pane's state as it stands; the tab's sections are built on it.
    return ui::VStack({
        ui::Text("showPlanoSync: " + paneFlagText(*showPlanoSync)).id("showPlanoSync"),
        ui::Text("showConfirmPackageDeleteAlert: " + paneFlagText(*showConfirmPackageDeleteAlert))
            .id("showConfirmPackageDeleteAlert"),
        ui::Text("packageIsLoading: " + (packageIsLoading->has_value() ? (*packageIsLoading)->title : "none"))
            .id("packageIsLoading"),
        ui::Text("searchFieldText: \"" + *searchFieldText + "\"").id("searchFieldText"),
        ui::Button("Sync", [showPlanoSync] { showPlanoSync.set(true); }).id("sync"),
        ui::Button("Delete", [showConfirmPackageDeleteAlert] { showConfirmPackageDeleteAlert.set(true); })
            .id("delete"),
    });
}

} // namespace vitrane::app
