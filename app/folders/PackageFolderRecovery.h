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
// it a staging folder is unfinished work and never goes live.
inline constexpr std::string_view wholeStagingMarkName = ".staging-whole";

// Writes the mark (synced to the disk) into the staging folder.
std::error_code markStagingWhole(const std::filesystem::path& staging);
// Whether the staging folder holds the mark.
bool isStagingWhole(const std::filesystem::path& staging);
// Removes the staging folder, its mark first: a removal cut short never leaves a partial folder
// that looks whole. Nothing there is no error.
std::error_code removeStaging(const std::filesystem::path& staging);

// Where the registration's swap sets the live folder aside while the staged one takes its place.
std::filesystem::path setAsideFolder(const std::filesystem::path& live);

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

} // namespace vitrane::app
