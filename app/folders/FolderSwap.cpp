#include "app/folders/FolderSwap.h"

#include "foundation/logging/Log.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;

std::atomic<FaultPointHandler>& faultPointHandler()
{
    static std::atomic<FaultPointHandler> handler{nullptr};
    return handler;
}

void passFaultPoint(std::string_view point)
{
    if (const auto handler = faultPointHandler().load(std::memory_order_acquire))
        handler(point);
}

std::optional<PackageFlipFailure> flipStagedPackage(const PackageFolderPaths& paths, const FolderOperations& operations)
{
    using Step = PackageFlipFailure::Step;
    // A leftover backup of an earlier swap goes first; when it stays, the next move fails.
    if (operations.exists(paths.backup))
        (void)operations.remove(paths.backup);
    passFaultPoint(faultpoints::flipBackupCleared);
    if (const auto error = operations.move(paths.packages, paths.backup))
        return PackageFlipFailure{Step::backUpLive, error};
    passFaultPoint(faultpoints::flipLiveBackedUp);
    if (const auto error = operations.move(paths.staging, paths.packages))
        return PackageFlipFailure{Step::moveStagingIn, error};
    passFaultPoint(faultpoints::flipStagedLive);
    return std::nullopt;
}

std::error_code swapStagedPackageIn(const fs::path& live, const fs::path& staging,
    const std::function<std::error_code(const fs::path& from, const fs::path& to)>& move)
{
    // The live folder is set aside, not deleted, until the new one is in place: a failed rename
    // puts it back, so the device keeps its package, secret and configuration.
    const auto aside = setAsideFolder(live);
    std::error_code ignored;
    fs::remove_all(aside, ignored);
    passFaultPoint(faultpoints::installAsideCleared);
    bool setAside = false;
    std::error_code moved;
    if (fs::exists(live, ignored)) {
        moved = move(live, aside);
        setAside = !moved;
        if (setAside)
            passFaultPoint(faultpoints::installLiveSetAside);
    }
    if (!moved) {
        moved = move(staging, live);
        if (!moved)
            passFaultPoint(faultpoints::installStagedLive);
    }
    if (moved) {
        if (setAside) {
            if (auto restored = move(aside, live))
                Log::error("The live packages folder could not be put back: " + restored.message());
        }
        return moved;
    }
    if (setAside) {
        fs::remove_all(aside, ignored);
        passFaultPoint(faultpoints::installAsideRemoved);
    }
    return {};
}

} // namespace vitrane::app
