#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/dataservices/Store.h"

namespace vitrane::core {
struct BridgeMessage;
class Package;
struct OnDevicePreviewSettings;
struct RuntimePreviewSettings;
} // namespace vitrane::core

namespace foundation {
class UUID;
}

namespace vitrane::app {

class Lifecycle;

// What the lifecycle asks of the content controller; the display layer installs the real one.
// Each call ends by calling its completion once, on the main queue.
class LifecycleContentController {
public:
    virtual ~LifecycleContentController() = default;
    // Renders the displayed content again.
    virtual void refreshViews(std::function<void()> completion) = 0;
    // Swaps in the prepared package; at its end the lifecycle's flip and pricing flags are clear.
    virtual void flipContent(std::function<void()> completion) = 0;
    // What the display shows, as analytics records name it; nothing while no page is shown.
    virtual std::optional<std::string> currentPageName() { return std::nullopt; }
    // Starts a new user-events session (a newly installed package begins one of its own).
    virtual void resetUserEventsSession() { }
};

// The idle-device manager of the store-status manager, as the start-up reads it.
class LifecycleIdleDevice {
public:
    virtual ~LifecycleIdleDevice() = default;
    // Seconds since the last user input as the system counts it; nothing when unreadable.
    virtual std::optional<double> systemIdleTime() = 0;
    // Records the idle time and starts the idle handling (screensaver or interstitial) at once.
    virtual void markDeviceIdle(double idleTime) = 0;
    // Records a user interaction at the given media time (seconds of the monotonic clock).
    virtual void setLastUserInteraction(double mediaTime) { (void)mediaTime; }
    // Checks the idle time against the configured limit and starts the idle handling when due.
    virtual void validateIdleTime() { }
};

// What the lifecycle asks of the store-status manager.
class LifecycleStoreStatus {
public:
    virtual ~LifecycleStoreStatus() = default;
    // Keeps the selected store's opening hours and re-evaluates the store timers.
    virtual void saveStoreHours(const vitrane::core::Store::StoreHours& hours) = 0;
    // Re-evaluates the store timers from the opening hours saved at an earlier start.
    virtual void refreshStoreHours() { }
    // Null until the display layer gives the manager one.
    virtual LifecycleIdleDevice* idleDeviceManager() { return nullptr; }
};

// What the lifecycle asks of the root view controller about the shown document.
class LifecycleRootView {
public:
    virtual ~LifecycleRootView() = default;
    // The package of the shown document; null while no document is open.
    virtual std::shared_ptr<vitrane::core::Package> currentPackage() = 0;
    // Creates the shown document's pre-loadable web views again with its view's content provider
    // and inspectability; false when no document view is shown.
    virtual bool recreatePreloadableWebViews() = 0;
};

// The shared web-content session (the web-content bridge manager).
class LifecycleWebContent {
public:
    virtual ~LifecycleWebContent() = default;
    virtual void startSession(const std::string& packageAddress, const std::string& locale) = 0;
    virtual void stopAndCleanup() = 0;
};

// The upload timers of the analytics and system-event log managers, started once the launch has
// returned.
class LifecycleLogTimers {
public:
    virtual ~LifecycleLogTimers() = default;
    virtual void startAnalyticsUploadTimer() = 0;
    virtual void startHealthCheckTimer() = 0;
    virtual void startSystemEventUploadTimer() = 0;
    // Makes the system-event log manager the logger of the shared system-event sink.
    virtual void installSystemEventLogger() = 0;
};

// The attract-loop video managers and the on-device preview's bootstrap; their operations are
// called by the launch tasks.
class LifecycleVideoDownloads {
public:
    virtual ~LifecycleVideoDownloads() = default;
    // Reports once to the completion: an error text on failure, nothing on success.
    virtual void downloadVideos(const std::string& storeNumber, const std::string& productType,
        const std::string& zmmDeviceType, std::function<void(std::optional<std::string> error)> completion)
        = 0;
};

class LifecycleVideos {
public:
    virtual ~LifecycleVideos() = default;
    virtual void deleteZMMVideos() = 0;
    virtual void installVideos() = 0;
    virtual void removeExistingVideos() = 0;
};

class LifecyclePackageDownloads {
public:
    virtual ~LifecyclePackageDownloads() = default;
    // The on-device preview's bootstrap: resolves the preview's store, then registers, downloads
    // and hands over to the registration sequence on its own. Returns at once; main queue.
    virtual void startBootstrap(const vitrane::core::OnDevicePreviewSettings& settings) { (void)settings; }
    // A device's first start: the same bootstrap for the store and product set selected on the
    // session, not as a device preview. Returns at once; main queue.
    virtual void startBootstrap() { }
};

// Why runtime preview settings were refused.
enum class RuntimePreviewSettingsManagerError { settingsIdentical };
inline std::string localizedDescription(RuntimePreviewSettingsManagerError)
{
    return "The runtime preview settings are the ones already applied.";
}

// The builder-preview side: the runtime preview settings of the shown preview package and the
// loader of builder packages.
class LifecycleRuntimePreviewSettings {
public:
    virtual ~LifecycleRuntimePreviewSettings() = default;
    // Applies the settings later on the main queue and then calls the completion (when given);
    // refuses at once, starting nothing, settings equal to the applied ones.
    virtual std::optional<RuntimePreviewSettingsManagerError> applyRuntimePreviewSettings(
        const vitrane::core::RuntimePreviewSettings& settings, std::function<void()> completion)
    {
        (void)settings;
        if (completion)
            completion();
        return std::nullopt;
    }
};

class LifecycleBuilderPackageLoader {
public:
    virtual ~LifecycleBuilderPackageLoader() = default;
    // Remembers the package as the last one loaded and starts showing it in place of the shown
    // document. `started` runs once on the main queue when the load has been started (before the
    // package is shown).
    virtual void load(const foundation::UUID& packageID, const std::filesystem::path& packageURL,
        std::shared_ptr<Lifecycle> lifecycle, std::function<void()> started)
    {
        (void)packageID;
        (void)packageURL;
        (void)lifecycle;
        if (started)
            started();
    }
};

// Where the lifecycle hands the builder's bridge messages; the preview layer installs the real one.
class LifecycleBridgeMessages {
public:
    virtual ~LifecycleBridgeMessages() = default;
    virtual void handleBridgeMessage(Lifecycle& lifecycle, const vitrane::core::BridgeMessage& message) const = 0;
};

} // namespace vitrane::app
