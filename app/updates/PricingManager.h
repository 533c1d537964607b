#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>

#include "app/updates/PricingData.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"

namespace platform {
class UserDefaults;
}
namespace vitrane::core {
class NetworkRequestManager;
class Package;
} // namespace vitrane::core

namespace vitrane::app {

class LifecycleContext;

// Gets the shown package's prices from the server, keeps the last answer as "pricing.json" (the
// one before it as "pricing.backup.json") in the packages folder, and applies an answer to the
// package. Callers make one per use; it keeps no state between calls, all of it is on disk.
class PricingManager {
public:
    using Done = std::monostate;
    using Outcome = foundation::Result<Done, foundation::AnyError>;
    using Completion = std::function<void(Outcome)>;
    // A failure to change the pricing files; none on success.
    using Failure = std::optional<foundation::AnyError>;
    // Writes a whole file atomically.
    using FileWriter = std::function<std::error_code(const std::filesystem::path& path, std::string_view contents)>;

    static constexpr std::string_view pricingFileName = "pricing.json";
    static constexpr std::string_view backupFileName = "pricing.backup.json";
    static constexpr std::string_view isPreviewingPackageKey = "isPreviewingPackage";

    struct Collaborators {
        // Read at each use: builder preview fetches prices and never reads the file.
        std::function<bool()> isBuilderPreviewMode;
        std::shared_ptr<vitrane::core::NetworkRequestManager> networkManager;
        // The standard defaults ("isPreviewingPackage").
        std::shared_ptr<platform::UserDefaults> userDefaults;
        std::filesystem::path packagesFolder;
        // platform::writeFileAtomically when not given.
        FileWriter writeFile;
    };

    // Over the application's lifecycle (its builder-preview flag and request manager, held
    // strongly) and the packages folder of the application folders.
    PricingManager(std::shared_ptr<LifecycleContext> lifecycle, std::shared_ptr<platform::UserDefaults> userDefaults);
    explicit PricingManager(Collaborators collaborators);
    PricingManager(const PricingManager&) = default;
    PricingManager& operator=(const PricingManager&) = default;
    virtual ~PricingManager();

    // Applies the saved prices when they belong to the package (by its manifest identifier), else
    // fetches prices. The file is read on the caller's thread; the completion runs once.
    void loadPricingData(const std::shared_ptr<vitrane::core::Package>& package, Completion completion);
    // Asks the server for the package's prices, saves and applies them. Started on the caller's
    // thread (the main thread: the request is built from the package); the answer is handled on
    // the network response queue; failures of the answer complete on the main queue.
    virtual void fetchPricingData(const std::shared_ptr<vitrane::core::Package>& package, Completion completion);
    // The same as a future, completed with the completion's outcome.
    virtual foundation::Future<Outcome> fetchPricingData(const std::shared_ptr<vitrane::core::Package>& package);
    // While a package preview is shown: removes "pricing.json", then "pricing.backup.json"; the
    // first failing removal is returned and the second file left alone.
    virtual Failure deletePricingFiles();

    // Binds the data into the package when they belong to it (by its content identifier, the
    // previewed package's when there is one); a differing accessory list is only logged.
    void apply(const PricingData& pricingData, const std::shared_ptr<vitrane::core::Package>& package,
        bool isFreshContent, Completion completion);
    // Makes the data the new "pricing.json", its previous content "pricing.backup.json". The new
    // text is written before the files are rotated, so a failed encoding or write leaves both
    // files as they were.
    Failure save(const PricingData& pricingData);
    // Moves "pricing.json" to "pricing.backup.json" (replacing it) when there is one.
    Failure backupPricingData();

    std::filesystem::path pricingFile() const;
    std::filesystem::path backupFile() const;

private:
    bool isPreviewingPackage() const;

    Collaborators collaborators_;
    // Held for the callers' sake: the lifecycle must outlive a fetch it started.
    std::shared_ptr<LifecycleContext> lifecycle_;
};

} // namespace vitrane::app
