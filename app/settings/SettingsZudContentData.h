#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/planogram/PlanogramDemoContent.h"
#include "content/backend/Country.h"
#include "content/dataservices/Store.h"
#include "foundation/utilities/UUID.h"
#include "platform/reactive/ObjectWatch.h"
#include "platform/reactive/ObservableObject.h"

namespace platform {
struct Coordinate;
}
namespace vitrane::core {
class NetworkRequestManager;
class Package;
} // namespace vitrane::core
namespace vitrane::app::battery {
class InternalBattery;
}

namespace vitrane::app {

class Lifecycle;
class LifecycleBuilderPackageLoader;
class Session;
class SettingsContentDisplay;

// The model behind the administration window's Content tab and the planogram sheets: the regions
// and stores of the back end with their selection, the store number a selection writes, whether a
// planogram sync may start, the installed package, the removal of the demo content and the
// builder previews on disk. Published properties are assigned on the main thread only; requests
// and folder work run on other queues and hand their results back there.
class SettingsZudContentData : public platform::ObservableObject,
                               public PlanogramDemoContent,
                               public std::enable_shared_from_this<SettingsZudContentData> {
public:
    // One package shown in the tab: the installed one or a builder preview.
    struct PackageDetails {
        std::string title;
        std::filesystem::path url;
        foundation::UUID id;

        // The package's name, folder and manifest identifier; nothing for a package without a
        // folder.
        static std::optional<PackageDetails> of(const core::Package& package);
        bool operator==(const PackageDetails&) const = default;
    };

    // Posted on the default centre (no object) before the displayed content is taken away; the
    // window manager closes its content windows.
    static constexpr std::string_view demoContentChangedNotification = "demoContentChanged";
    // Inside the previews root: one "<UUID>.qvpkg" folder per builder preview.
    static constexpr std::string_view previewsFolderName = "BuilderPreviews";
    // The selected store's number, in the session's standard defaults.
    static constexpr std::string_view storeNumberKey = "storeNumber";

    // What the model reaches; each is the lifecycle's own (or the application's) when not given.
    struct Collaborators {
        // Where "BuilderPreviews" lies: the Documents folder, which follows HOME and the XDG
        // folders, so a run with a folder of its own never touches the user's previews.
        std::optional<std::filesystem::path> previewsRoot;
        // The shown document and its closing: the lifecycle's root view controller.
        std::shared_ptr<SettingsContentDisplay> display;
        // The battery reader, made anew for each sync check: the system's.
        std::function<std::unique_ptr<battery::InternalBattery>()> makeBattery;
        // The device's last known position: the lifecycle's location manager's.
        std::function<std::optional<platform::Coordinate>()> currentLocation;
    };

    // Keeps the lifecycle and its session and starts loading the installed package.
    static std::shared_ptr<SettingsZudContentData> make(
        std::shared_ptr<Lifecycle> lifecycle, Collaborators collaborators = {});
    ~SettingsZudContentData() override;
    SettingsZudContentData(const SettingsZudContentData&) = delete;
    SettingsZudContentData& operator=(const SettingsZudContentData&) = delete;

    const std::shared_ptr<Lifecycle>& lifecycle() const { return lifecycle_; }
    const std::shared_ptr<Session>& session() const { return session_; }

    platform::Published<std::optional<PackageDetails>> installedPackage{this};
    platform::Published<std::vector<core::Country>> regions{this};
    platform::Published<std::optional<core::Country>> selectedRegion{this};
    platform::Published<std::vector<core::Store>> stores{this};
    // Every assignment writes the store's number under "storeNumber" in the session's defaults,
    // or removes the key when no store is selected.
    platform::Published<std::optional<core::Store>> selectedStore{this};
    platform::Published<bool> loadingRegions{this, false};
    platform::Published<bool> loadingStores{this, false};
    // Newest first; none (never an empty list) when there are no previews.
    platform::Published<std::optional<std::vector<PackageDetails>>> previouslyPreviewedPackages{this};

    // Refreshes `installedPackage` from the open document on a later main-queue turn.
    void loadInstalledPackage();
    // Asks the server for the regions: sorted by name as plain text, the server's first one
    // selected. A failure leaves both as they were. Returns at once.
    void loadRegions();
    // Asks for the stores of the selected region, only into an empty list: sorted by number as
    // text, the first selected. A failure leaves both as they were. Returns at once.
    void loadStores();
    // Region and store chosen and the machine's battery on external power; asked afresh.
    bool canSyncPlanogram();

    // Tells the windows, takes the open document off the display and deletes its package folder;
    // then the installed package and the previews are read again.
    void removeDemoContent() override;
    // Rescans the previews folder off the main thread and publishes the result on it; `done`
    // runs on the main queue afterwards (also when the folder could not be listed).
    void loadPreviews(std::function<void()> done = {});
    // Deletes the preview's folder on this thread and rescans.
    void deleteDemoPreviewContent(const PackageDetails& preview);
    // Takes the open document off the display, switches the application to builder preview and
    // hands the preview to the builder package loader.
    void loadPreview(const PackageDetails& preview);

    // The valid previews among the folders, newest first by modification time: a folder counts
    // when its extension is exactly ".qvpkg", its name without it is a UUID and its
    // "settings.json" reads as package settings (a file that does not is logged and left out).
    // Blocking; any thread.
    static std::vector<PackageDetails> buildPackageDetailSummaries(const std::vector<std::filesystem::path>& urls);
    // "<root>/BuilderPreviews".
    std::filesystem::path previewsFolder() const;

private:
    SettingsZudContentData(std::shared_ptr<Lifecycle> lifecycle, Collaborators collaborators);
    void selectedStoreDidChange();
    std::shared_ptr<vitrane::core::NetworkRequestManager> networkManager() const;
    std::shared_ptr<SettingsContentDisplay> display() const;
    // The four steps that take the open document off the display, in their order.
    void closeDocument(SettingsContentDisplay& display, const std::shared_ptr<class SettingsContentDocument>& document);

    std::shared_ptr<Lifecycle> lifecycle_;
    std::shared_ptr<Session> session_;
    Collaborators collaborators_;
    std::shared_ptr<SettingsZudContentData*> self_;
    platform::ObjectWatch storeWatch_;
};

} // namespace vitrane::app
