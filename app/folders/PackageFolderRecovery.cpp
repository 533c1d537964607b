#include "app/folders/PackageFolderRecovery.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/folders/FolderSwap.h"
#include "foundation/logging/Log.h"
#include "foundation/network/Session.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;

namespace {

// Whether anything, a dangling link included, is at the path.
bool isPresent(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// Makes a rename in the folder survive a power cut, not only a kill.
void syncFolder(const fs::path& folder)
{
    if (auto descriptor = platform::FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        ::fsync(descriptor.get());
}

std::string describe(const std::string& step, const std::error_code& error)
{
    return step + ": " + error.message();
}

// Every file of the download folder: partial downloads, and archives that only the run that
// fetched them could have installed.
std::size_t removeDownloads(const fs::path& folder, std::vector<std::string>& problems)
{
    if (folder.empty() || !isFolder(folder))
        return 0;
    std::size_t removed = foundation::network::Session::removePartialDownloads(folder);
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (entry->symlink_status(ignored).type() == fs::file_type::regular)
            files.push_back(entry->path());
    }
    if (error)
        problems.push_back(describe("listing the downloads", error));
    for (const auto& file : files) {
        std::error_code removal;
        if (fs::remove(file, removal))
            ++removed;
        else if (removal)
            problems.push_back(describe("removing a download", removal));
    }
    return removed;
}

} // namespace

std::error_code moveFolder(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        syncFolder(to.parent_path());
    return error;
}

std::error_code markStagingWhole(const fs::path& staging)
{
    auto error = markFolderWhole(staging);
    if (!error)
        passFaultPoint(faultpoints::stagingMarkedWhole);
    return error;
}

std::error_code markFolderWhole(const fs::path& folder)
{
    const auto mark = folder / wholeStagingMarkName;
    auto file
        = platform::FileDescriptor::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (!file)
        return {errno, std::generic_category()};
    if (file.writeAll("whole\n") != 0 || ::fsync(file.get()) != 0) {
        const std::error_code error(errno ? errno : EIO, std::generic_category());
        file.close();
        std::error_code ignored;
        fs::remove(mark, ignored);
        return error;
    }
    if (file.close() != 0)
        return {errno, std::generic_category()};
    syncFolder(folder);
    return {};
}

bool isStagingWhole(const fs::path& staging)
{
    std::error_code error;
    return isFolder(staging)
        && fs::symlink_status(staging / wholeStagingMarkName, error).type() == fs::file_type::regular;
}

std::error_code removeStaging(const fs::path& staging)
{
    std::error_code error;
    if (!isPresent(staging))
        return error;
    if (isFolder(staging)) {
        fs::remove(staging / wholeStagingMarkName, error);
        if (error)
            return error;
        syncFolder(staging);
    }
    fs::remove_all(staging, error);
    return error;
}

fs::path setAsideFolder(const fs::path& live)
{
    auto aside = live;
    aside += ".replaced";
    return aside;
}

PackageFolderRecovery recoverPackageFolders(const PackageFolderPaths& paths)
{
    using Swap = PackageFolderRecovery::Swap;
    PackageFolderRecovery outcome;
    auto& problems = outcome.problems;
    const auto& live = paths.packages;
    const auto aside = setAsideFolder(live);

    // A swap stopped after the live folder left its place: the whole staged folder goes in; else
    // what was live comes back, the folder the registration set aside before a backup.
    if (!isPresent(live)) {
        if (isStagingWhole(paths.staging)) {
            if (auto error = moveFolder(paths.staging, live))
                problems.push_back(describe("finishing the swap", error));
            else
                outcome.swap = Swap::finished;
        }
        for (const auto* earlier : {&aside, &paths.backup}) {
            if (isPresent(live) || !isFolder(*earlier))
                continue;
            if (auto error = moveFolder(*earlier, live))
                problems.push_back(describe("rolling the swap back", error));
            else
                outcome.swap = Swap::rolledBack;
        }
    }

    // The folder set aside is of no use once a live folder is in place.
    if (isPresent(live) && isPresent(aside)) {
        std::error_code error;
        fs::remove_all(aside, error);
        if (error)
            problems.push_back(describe("removing the folder set aside", error));
    }

    // A whole staged folder beside the live one was prepared but never swapped in: it goes in now,
    // the live folder becoming the backup as in every swap.
    if (isFolder(live) && isStagingWhole(paths.staging)) {
        std::error_code error;
        fs::remove_all(paths.backup, error);
        if (!error)
            error = moveFolder(live, paths.backup);
        if (!error) {
            error = moveFolder(paths.staging, live);
            if (error) {
                if (auto back = moveFolder(paths.backup, live))
                    problems.push_back(describe("putting the live folder back", back));
            }
        }
        if (error) {
            problems.push_back(describe("swapping the staged folder in", error));
            outcome.swap = Swap::stagedPackageKept;
        } else {
            outcome.swap = Swap::stagedPackageInstalled;
        }
    }

    // Staging that is not whole is an installation that never ended.
    if (isPresent(paths.staging) && !isStagingWhole(paths.staging)) {
        if (auto error = removeStaging(paths.staging))
            problems.push_back(describe("removing the unfinished staging folder", error));
        else
            outcome.removedUnfinishedStaging = true;
    }

    // The mark came along with a staged folder that went live.
    if (isFolder(live)) {
        std::error_code ignored;
        fs::remove(live / wholeStagingMarkName, ignored);
    }

    outcome.removedDownloads = removeDownloads(paths.downloads, problems);

    for (const auto& problem : problems)
        Log::error("Package folder recovery: " + problem);
    return outcome;
}

FolderSwapPaths folderSwapPaths(const fs::path& live)
{
    const auto sibling = [&](std::string_view suffix) {
        std::string name(".");
        name += live.filename().string();
        name += suffix;
        return live.parent_path() / name;
    };
    return {live, sibling(".incoming"), sibling(".previous")};
}

FolderSwapRecovery recoverFolderSwap(const FolderSwapPaths& paths)
{
    using Swap = FolderSwapRecovery::Swap;
    FolderSwapRecovery outcome;
    auto& problems = outcome.problems;
    const bool incomingWhole = isStagingWhole(paths.incoming);

    if (!isPresent(paths.live)) {
        // Stopped between the two renames: the whole copy goes in; else the set-aside folder
        // comes back.
        if (incomingWhole) {
            if (auto error = moveFolder(paths.incoming, paths.live))
                problems.push_back(describe("finishing the swap", error));
            else
                outcome.swap = Swap::finished;
        }
        if (!isPresent(paths.live) && isFolder(paths.previous)) {
            if (auto error = moveFolder(paths.previous, paths.live))
                problems.push_back(describe("rolling the swap back", error));
            else
                outcome.swap = Swap::rolledBack;
        }
    } else if (incomingWhole) {
        // Copied whole but stopped before its first rename: the swap is done now, as it would
        // have been a moment later.
        std::error_code error;
        fs::remove_all(paths.previous, error);
        if (!error)
            error = moveFolder(paths.live, paths.previous);
        if (!error) {
            error = moveFolder(paths.incoming, paths.live);
            if (error) {
                if (auto back = moveFolder(paths.previous, paths.live))
                    problems.push_back(describe("putting the live folder back", back));
            }
        }
        if (error)
            problems.push_back(describe("swapping the incoming folder in", error));
        else
            outcome.swap = Swap::finished;
    }

    // An unfinished (or unusable) copy, and the folder set aside once a live one is in place.
    if (isPresent(paths.incoming)) {
        if (auto error = removeStaging(paths.incoming))
            problems.push_back(describe("removing the incoming folder", error));
        else
            outcome.removedLeftovers = true;
    }
    if (isPresent(paths.live) && isPresent(paths.previous)) {
        std::error_code error;
        fs::remove_all(paths.previous, error);
        if (error)
            problems.push_back(describe("removing the set-aside folder", error));
        else
            outcome.removedLeftovers = true;
    }
    // The mark came along with an incoming folder that went live.
    if (isFolder(paths.live)) {
        std::error_code ignored;
        fs::remove(paths.live / wholeStagingMarkName, ignored);
    }

    for (const auto& problem : problems)
        Log::error("Folder swap recovery of " + paths.live.filename().string() + ": " + problem);
    return outcome;
}

InstalledFolderRecovery recoverInstalledFolders(const InstalledFolderPaths& paths)
{
    InstalledFolderRecovery outcome;
    outcome.packages = recoverPackageFolders(paths.packages);
    outcome.videos = recoverFolderSwap(folderSwapPaths(paths.videos));
    return outcome;
}

} // namespace vitrane::app
