#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/folders/PackageFolderRecovery.h"

namespace vitrane::app {

// ---- Fault points: named moments of the folder swaps below and of an installation, at which a
// test can stop the process as a kill would. The program installs no handler, so nothing happens
// there; only test programs install one.

using FaultPointHandler = void (*)(std::string_view point);
// The handler the points call; none unless a test installed one.
std::atomic<FaultPointHandler>& faultPointHandler();
// Tells the handler, when there is one, that the point is reached.
void passFaultPoint(std::string_view point);

// Each point is named after the step just done.
namespace faultpoints {
// The installation has marked its staging folder whole.
inline constexpr std::string_view stagingMarkedWhole = "staging-marked-whole";
// The idle-time swap (flipStagedPackage).
inline constexpr std::string_view flipBackupCleared = "flip-backup-cleared";
inline constexpr std::string_view flipLiveBackedUp = "flip-live-backed-up";
inline constexpr std::string_view flipStagedLive = "flip-staged-live";
// The registration's swap (swapStagedPackageIn).
inline constexpr std::string_view installAsideCleared = "install-aside-cleared";
inline constexpr std::string_view installLiveSetAside = "install-live-set-aside";
inline constexpr std::string_view installStagedLive = "install-staged-live";
inline constexpr std::string_view installAsideRemoved = "install-aside-removed";
// The video installation.
inline constexpr std::string_view videosIncomingWhole = "videos-incoming-whole";
inline constexpr std::string_view videosLiveSetAside = "videos-live-set-aside";
inline constexpr std::string_view videosIncomingLive = "videos-incoming-live";

// Every point, in the order an installation with both swaps passes them.
inline constexpr std::array all{stagingMarkedWhole, flipBackupCleared, flipLiveBackedUp, flipStagedLive,
    installAsideCleared, installLiveSetAside, installStagedLive, installAsideRemoved, videosIncomingWhole,
    videosLiveSetAside, videosIncomingLive};
} // namespace faultpoints

// ---- The package swaps' file steps.

// What a swap does to whole folders: tests give operations that fail.
struct FolderOperations {
    std::function<bool(const std::filesystem::path&)> exists;
    // Removes the folder and everything in it.
    std::function<std::error_code(const std::filesystem::path&)> remove;
    // Renames a folder in one step.
    std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)> move;
};

// The rename of the idle-time swap that failed.
struct PackageFlipFailure {
    enum class Step { backUpLive, moveStagingIn };
    Step step;
    std::error_code error;
};

// The idle-time swap: a leftover backup is removed, the live folder becomes the backup, the staged
// folder goes live. Stops at the first failed rename, the folders as that rename left them.
std::optional<PackageFlipFailure> flipStagedPackage(
    const PackageFolderPaths& paths, const FolderOperations& operations);

// The registration's swap: the live folder is set aside (setAsideFolder) while the staged one moves
// in, then removed; a device without a live folder has nothing to set aside. When the staged
// folder cannot move in, the live one is put back. The error of the failed rename.
std::error_code swapStagedPackageIn(const std::filesystem::path& live, const std::filesystem::path& staging,
    const std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>& move);

} // namespace vitrane::app
