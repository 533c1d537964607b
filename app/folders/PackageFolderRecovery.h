#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vitrane::app {

// The mark an installation leaves in the staging folder once that folder is the whole next
// "packages" folder: the new package and every entry carried over from the live folder. Without
// it a staging folder is unfinished work and never goes live. A folder replaced whole (below)
// marks its complete copy the same way.
inline constexpr std::string_view wholeStagingMarkName = ".staging-whole";

// Writes the mark (synced to the disk) into the staging folder; the installation's fault point
// follows it.
std::error_code markStagingWhole(const std::filesystem::path& staging);
// The same mark in any folder copied whole, without the installation's fault point.
std::error_code markFolderWhole(const std::filesystem::path& folder);
// Whether the staging folder holds the mark.
bool isStagingWhole(const std::filesystem::path& staging);
// Removes the staging folder, its mark first: a removal cut short never leaves a partial folder
// that looks whole. Nothing there is no error.
std::error_code removeStaging(const std::filesystem::path& staging);

// Where the registration's swap sets the live folder aside while the staged one takes its place.
std::filesystem::path setAsideFolder(const std::filesystem::path& live);

// Renames a folder in one step and syncs the folder it lands in, so that the rename survives a
// power cut, not only a kill.
std::error_code moveFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// The folders the start-up recovery looks at.
struct PackageFolderPaths {
    std::filesystem::path packages;
    std::filesystem::path backup;
    std::filesystem::path staging;
    // Where package archives are downloaded; only this run's downloads are of use there.
    std::filesystem::path downloads;
};

// What the start-up recovery found and did.
struct PackageFolderRecovery {
    enum class Swap {
        none, // nothing was interrupted
        finished, // "packages" was missing: the whole staged folder took its place
        rolledBack, // "packages" was missing and nothing whole was staged: the folder set aside came back
        stagedPackageInstalled, // a whole staged folder waited beside the live one: it was swapped in
        stagedPackageKept, // a whole staged folder could not be swapped in; it waits for the next swap
    };
    Swap swap = Swap::none;
    bool removedUnfinishedStaging = false;
    std::size_t removedDownloads = 0;
    // One text for every step that failed.
    std::vector<std::string> problems;
};

// Brings the package folders back to a whole state after a run that ended anywhere (a kill, a
// power cut): an interrupted swap is finished or rolled back, a whole staged folder is swapped in,
// an unfinished staging folder and every earlier download are removed. To be called at start,
// before anything else reads or writes these folders.
PackageFolderRecovery recoverPackageFolders(const PackageFolderPaths& paths);

// ---- A folder replaced whole (the installed videos): a complete copy ("incoming") is made beside
// the live folder and marked whole (markFolderWhole), then swapped in by two renames, the live
// folder set aside ("previous") first and removed last.

struct FolderSwapPaths {
    std::filesystem::path live;
    std::filesystem::path incoming;
    std::filesystem::path previous;
};

// The live folder's hidden siblings ".<name>.incoming" and ".<name>.previous": moving them is a
// rename on one file system.
FolderSwapPaths folderSwapPaths(const std::filesystem::path& live);

struct FolderSwapRecovery {
    enum class Swap {
        none, // nothing was interrupted
        finished, // a whole incoming folder was there: it went live
        rolledBack, // the live folder was missing and nothing whole came in: the previous one came back
    };
    Swap swap = Swap::none;
    // Whether an unfinished copy or a set-aside folder was removed.
    bool removedLeftovers = false;
    // One text for every step that failed.
    std::vector<std::string> problems;
};

// Brings such a folder back to one whole state after a run that ended anywhere: a whole incoming
// folder goes live (the swap is finished), else a missing live folder comes back from "previous";
// an unfinished copy and the set-aside folder are removed.
FolderSwapRecovery recoverFolderSwap(const FolderSwapPaths& paths);

// ---- The start.

// The folders the start recovers.
struct InstalledFolderPaths {
    PackageFolderPaths packages;
    // The installed videos.
    std::filesystem::path videos;
};

struct InstalledFolderRecovery {
    PackageFolderRecovery packages;
    FolderSwapRecovery videos;
};

// What the launch runs before anything reads the application folders: the package folders'
// recovery (recoverPackageFolders) and the installed videos' (recoverFolderSwap).
InstalledFolderRecovery recoverInstalledFolders(const InstalledFolderPaths& paths);

} // namespace vitrane::app
