#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ports/LifecyclePorts.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

namespace vitrane::app {

class ContentController;
class RootViewController;

// Puts a builder-preview package on screen in place of whatever is shown: remembers it as the
// last package loaded, closes the shown document, opens the package, applies the runtime
// preview settings beside it and announces the change ("Lifecycle.packageChanged", the package's
// location as object). Its own steps run one at a time on a serial queue; everything touching the
// lifecycle and the display hops to the main queue. Keeps nothing between loads.
// Why a builder preview package folder gave no document, for a person: a folder that does not
// exist or is no folder, a missing manifest or texts file, else the open's error.
std::string previewPackageFailure(const std::filesystem::path& folder, const std::optional<std::string>& openError);

class BuilderPackageLoader final : public LifecycleBuilderPackageLoader,
                                   public std::enable_shared_from_this<BuilderPackageLoader> {
public:
    struct Collaborators {
        // Read at each load (the display is made after the lifecycle that owns this loader);
        // a load without a root view controller opens nothing.
        std::function<std::shared_ptr<RootViewController>()> rootViewController;
        std::function<std::shared_ptr<ContentController>()> contentController;
        // Where "lastPackageLoaded" is kept; the lifecycle's session's standard defaults when null.
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // The default centre when null.
        platform::NotificationCenter* notificationCenter = nullptr;
    };

    static std::shared_ptr<BuilderPackageLoader> make(Collaborators collaborators);

    // LifecycleBuilderPackageLoader
    void load(const foundation::UUID& packageID, const std::filesystem::path& packageURL,
        std::shared_ptr<Lifecycle> lifecycle, std::function<void()> started) override;

private:
    explicit BuilderPackageLoader(Collaborators collaborators);
    // On the main queue: closes what is shown, opens the package and announces it.
    void openPackage(const std::shared_ptr<Lifecycle>& lifecycle, const std::filesystem::path& packageURL);
    void announce(const std::filesystem::path& packageURL) const;

    Collaborators collaborators_;
    platform::DispatchQueue queue_;
};

} // namespace vitrane::app
