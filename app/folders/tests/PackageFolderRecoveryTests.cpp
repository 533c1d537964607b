#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/folders/FolderSwap.h"
#include "app/folders/PackageFolderRecovery.h"
#include "testsupport/TempFolder.h"

namespace packagerecoverytests {
namespace {

namespace fs = std::filesystem;
using vitrane::app::PackageFolderPaths;
using vitrane::app::PackageFolderRecovery;
using Swap = PackageFolderRecovery::Swap;
using vitrane::app::FolderSwapRecovery;
using VideoSwap = FolderSwapRecovery::Swap;

// A folder's files by their path below it, with their contents.
using Tree = std::map<std::string, std::string>;

const Tree oldContent{{"A.qvpkg/manifest.json", "A"}, {".shared-secret.txt", "secret"}, {"prices.json", "old"}};
const Tree newContent{{"B.qvpkg/manifest.json", "B"}, {".shared-secret.txt", "secret"}, {"prices.json", "old"}};
// The staged folder moved in with its mark.
const Tree newContentMarked{{"B.qvpkg/manifest.json", "B"}, {".shared-secret.txt", "secret"}, {"prices.json", "old"},
    {std::string(vitrane::app::wholeStagingMarkName), "whole\n"}};
// Unpacked, but the live folder's entries not yet carried over.
const Tree unpackedOnly{{"B.qvpkg/manifest.json", "B"}};
const Tree staleBackup{{"Z.qvpkg/manifest.json", "Z"}, {".shared-secret.txt", "older"}};
const Tree partlyRemoved{{"Z.qvpkg/pages/p.json", "p"}};
const Tree partlyCopied{{".shared-secret.txt", "secret"}};

void writeTree(const fs::path& folder, const Tree& tree)
{
    fs::create_directories(folder);
    for (const auto& [relative, bytes] : tree) {
        fs::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative, std::ios::binary) << bytes;
    }
}

std::optional<Tree> readTree(const fs::path& folder)
{
    if (!fs::exists(folder))
        return std::nullopt;
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        tree[fs::relative(entry.path(), folder).generic_string()] = bytes.str();
    }
    return tree;
}

// The folders as a run left them at one point of an installation or a swap, and what the next
// start must make of them.
struct EndedRun {
    const char* label;
    std::optional<Tree> packages;
    std::optional<Tree> backup;
    std::optional<Tree> staging;
    bool stagingWhole;
    std::optional<Tree> setAside;
    std::optional<Tree> expectedPackages;
    std::optional<Tree> expectedBackup;
    Swap swap;
};

void PrintTo(const EndedRun& run, std::ostream* out)
{
    *out << run.label;
}

class PackageFolderRecoveryTest : public ::testing::TestWithParam<EndedRun> {
protected:
    PackageFolderPaths paths() const
    {
        return {folder_.path() / "packages", folder_.path() / "packages-backup", folder_.path() / "packages-staging",
            folder_.path() / "caches" / "packages"};
    }

    testsupport::TempFolder folder_{"package-recovery"};
};

TEST_P(PackageFolderRecoveryTest, LeavesOneWholeLiveFolderAndNothingUnfinished)
{
    const auto& run = GetParam();
    const auto folders = paths();
    const auto aside = vitrane::app::setAsideFolder(folders.packages);
    if (run.packages)
        writeTree(folders.packages, *run.packages);
    if (run.backup)
        writeTree(folders.backup, *run.backup);
    if (run.staging)
        writeTree(folders.staging, *run.staging);
    if (run.stagingWhole) {
        ASSERT_FALSE(vitrane::app::markStagingWhole(folders.staging));
    }
    if (run.setAside)
        writeTree(aside, *run.setAside);

    const auto outcome = vitrane::app::recoverPackageFolders(folders);
    EXPECT_EQ(outcome.swap, run.swap);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_EQ(readTree(folders.packages), run.expectedPackages) << "the mark never stays in the live folder";
    EXPECT_EQ(readTree(folders.backup), run.expectedBackup);
    EXPECT_FALSE(fs::exists(folders.staging));
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_EQ(outcome.removedUnfinishedStaging, run.staging.has_value() && !run.stagingWhole);

    // A second start finds nothing more to do.
    const auto again = vitrane::app::recoverPackageFolders(folders);
    EXPECT_EQ(again.swap, Swap::none);
    EXPECT_EQ(readTree(folders.packages), run.expectedPackages);
}

// Every point between the steps of the idle-time swap (backup removed, live folder moved to the
// backup, staging moved in), of its rollback, of an installation into staging, of the
// registration's swap (live folder set aside, staging moved in, the set-aside folder removed), and
// of a device's first installation.
INSTANTIATE_TEST_SUITE_P(PackageFolderRecovery, PackageFolderRecoveryTest,
    ::testing::Values(EndedRun{"stagedButNotSwapped", oldContent, staleBackup, newContent, true, {}, newContent,
                          oldContent, Swap::stagedPackageInstalled},
        EndedRun{"swapRemovedTheBackup", oldContent, {}, newContent, true, {}, newContent, oldContent,
            Swap::stagedPackageInstalled},
        EndedRun{"swapRemovedPartOfTheBackup", oldContent, partlyRemoved, newContent, true, {}, newContent, oldContent,
            Swap::stagedPackageInstalled},
        EndedRun{
            "swapMovedTheLiveFolderAway", {}, oldContent, newContent, true, {}, newContent, oldContent, Swap::finished},
        EndedRun{"swapMovedStagingIn", newContentMarked, oldContent, {}, false, {}, newContent, oldContent, Swap::none},
        EndedRun{"rollbackRemovedTheLiveFolder", {}, oldContent, {}, false, {}, oldContent, {}, Swap::rolledBack},
        EndedRun{"installationCopyingTheBackup", oldContent, partlyCopied, {}, false, {}, oldContent, partlyCopied,
            Swap::none},
        EndedRun{"installationUnpacking", oldContent, oldContent, unpackedOnly, false, {}, oldContent, oldContent,
            Swap::none},
        EndedRun{"installationRemovingStaging", oldContent, oldContent, partlyRemoved, false, {}, oldContent,
            oldContent, Swap::none},
        EndedRun{"registrationInstalled", oldContent, oldContent, newContent, true, {}, newContent, oldContent,
            Swap::stagedPackageInstalled},
        EndedRun{"registrationSetTheLiveFolderAside", {}, oldContent, newContent, true, oldContent, newContent,
            oldContent, Swap::finished},
        EndedRun{"registrationMovedStagingIn", newContentMarked, oldContent, {}, false, oldContent, newContent,
            oldContent, Swap::none},
        EndedRun{"registrationSetAsideWithoutWholeStaging", {}, staleBackup, unpackedOnly, false, oldContent,
            oldContent, staleBackup, Swap::rolledBack},
        EndedRun{"firstInstallationUnpacking", {}, {}, unpackedOnly, false, {}, {}, {}, Swap::none},
        EndedRun{"firstInstallationWhole", {}, {}, newContent, true, {}, newContent, {}, Swap::finished}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- A folder replaced whole (the installed videos)

const Tree oldVideos{{"current/playlist.json", "old"}, {"current/a.webm", "A1"}, {"fallback/f.webm", "F"}};
const Tree newVideos{{"current/playlist.json", "new"}, {"current/a.webm", "A2"}, {"current/b.webm", "B2"}};
const Tree newVideosMarked{{"current/playlist.json", "new"}, {"current/a.webm", "A2"}, {"current/b.webm", "B2"},
    {std::string(vitrane::app::wholeStagingMarkName), "whole\n"}};
const Tree copyCutShort{{"current/playlist.json", "new"}};

struct EndedVideoRun {
    const char* label;
    std::optional<Tree> live;
    std::optional<Tree> incoming;
    bool incomingWhole;
    std::optional<Tree> previous;
    std::optional<Tree> expectedLive;
    FolderSwapRecovery::Swap swap;
};

void PrintTo(const EndedVideoRun& run, std::ostream* out)
{
    *out << run.label;
}

class FolderSwapRecoveryTest : public ::testing::TestWithParam<EndedVideoRun> {
protected:
    testsupport::TempFolder folder_{"folder-swap"};
};

TEST_P(FolderSwapRecoveryTest, LeavesOneWholeLiveFolderAndNothingBesideIt)
{
    const auto& run = GetParam();
    const auto paths = vitrane::app::folderSwapPaths(folder_.path() / "videos");
    EXPECT_EQ(paths.incoming, folder_.path() / ".videos.incoming");
    EXPECT_EQ(paths.previous, folder_.path() / ".videos.previous");
    if (run.live)
        writeTree(paths.live, *run.live);
    if (run.incoming)
        writeTree(paths.incoming, *run.incoming);
    if (run.incomingWhole) {
        ASSERT_FALSE(vitrane::app::markFolderWhole(paths.incoming));
    }
    if (run.previous)
        writeTree(paths.previous, *run.previous);

    const auto outcome = vitrane::app::recoverFolderSwap(paths);
    EXPECT_EQ(outcome.swap, run.swap);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_EQ(readTree(paths.live), run.expectedLive) << "the mark never stays in the live folder";
    EXPECT_FALSE(fs::exists(paths.incoming));
    EXPECT_FALSE(fs::exists(paths.previous));

    const auto again = vitrane::app::recoverFolderSwap(paths);
    EXPECT_EQ(again.swap, VideoSwap::none);
    EXPECT_FALSE(again.removedLeftovers);
    EXPECT_EQ(readTree(paths.live), run.expectedLive);
}

// Every point between the steps of the swap: the copy, its mark, the live folder set aside, the
// copy moved in, the set-aside folder removed; and a first installation's copy.
INSTANTIATE_TEST_SUITE_P(FolderSwapRecovery, FolderSwapRecoveryTest,
    ::testing::Values(EndedVideoRun{"copying", oldVideos, copyCutShort, false, {}, oldVideos, VideoSwap::none},
        EndedVideoRun{"copiedWhole", oldVideos, newVideos, true, {}, newVideos, VideoSwap::finished},
        EndedVideoRun{"liveSetAside", {}, newVideos, true, oldVideos, newVideos, VideoSwap::finished},
        EndedVideoRun{"copyMovedIn", newVideosMarked, {}, false, oldVideos, newVideos, VideoSwap::none},
        EndedVideoRun{"removingTheSetAsideFolder", newVideos, {}, false, copyCutShort, newVideos, VideoSwap::none},
        EndedVideoRun{
            "liveSetAsideWithoutWholeCopy", {}, copyCutShort, false, oldVideos, oldVideos, VideoSwap::rolledBack},
        EndedVideoRun{"firstCopying", {}, copyCutShort, false, {}, {}, VideoSwap::none},
        EndedVideoRun{"firstCopiedWhole", {}, newVideos, true, {}, newVideos, VideoSwap::finished}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- The package swaps' steps and their fault points

std::vector<std::string>& passedPoints()
{
    static std::vector<std::string> points;
    return points;
}

void recordPoint(std::string_view point)
{
    passedPoints().emplace_back(point);
}

// The points passed while it lives.
class PointRecorder {
public:
    PointRecorder()
    {
        passedPoints().clear();
        vitrane::app::faultPointHandler().store(&recordPoint);
    }
    ~PointRecorder() { vitrane::app::faultPointHandler().store(nullptr); }
};

struct SwapRun {
    const char* label;
    bool idleTime; // else the registration's swap
    std::optional<Tree> packages;
    std::optional<Tree> staging;
    std::optional<Tree> expectedPackages;
    std::optional<Tree> expectedBackup;
    std::vector<std::string> points;
    bool fails;
};

TEST(PackageSwapSteps, EachSwapPassesThePointOfEveryStepItDid)
{
    namespace points = vitrane::app::faultpoints;
    const auto name = [](std::string_view point) { return std::string(point); };
    const std::vector<std::string> wholeFlip{
        name(points::flipBackupCleared), name(points::flipLiveBackedUp), name(points::flipStagedLive)};
    const std::vector<std::string> wholeInstall{name(points::installAsideCleared), name(points::installLiveSetAside),
        name(points::installStagedLive), name(points::installAsideRemoved)};
    const std::vector<SwapRun> runs{
        {"idle-time swap", true, oldContent, newContent, newContent, oldContent, wholeFlip, false},
        {"idle-time swap without staging", true, oldContent, {}, {}, oldContent,
            {name(points::flipBackupCleared), name(points::flipLiveBackedUp)}, true},
        {"registration's swap", false, oldContent, newContent, newContent, staleBackup, wholeInstall, false},
        {"registration's swap without staging", false, oldContent, {}, oldContent, staleBackup,
            {name(points::installAsideCleared), name(points::installLiveSetAside)}, true},
        {"first installation", false, {}, newContent, newContent, staleBackup,
            {name(points::installAsideCleared), name(points::installStagedLive)}, false},
    };
    const vitrane::app::FolderOperations operations{
        .exists = [](const fs::path& path) { return fs::exists(path); },
        .remove =
            [](const fs::path& path) {
                std::error_code error;
                fs::remove_all(path, error);
                return error;
            },
        .move = vitrane::app::moveFolder,
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.label);
        testsupport::TempFolder folder("package-swap");
        const PackageFolderPaths paths{
            folder.path() / "packages", folder.path() / "packages-backup", folder.path() / "packages-staging", {}};
        if (run.packages)
            writeTree(paths.packages, *run.packages);
        if (run.staging)
            writeTree(paths.staging, *run.staging);
        writeTree(paths.backup, staleBackup);
        writeTree(vitrane::app::setAsideFolder(paths.packages), partlyRemoved);

        const PointRecorder recorder;
        bool failed = false;
        if (run.idleTime)
            failed = vitrane::app::flipStagedPackage(paths, operations).has_value();
        else
            failed
                = static_cast<bool>(vitrane::app::swapStagedPackageIn(paths.packages, paths.staging, operations.move));
        EXPECT_EQ(failed, run.fails);
        EXPECT_EQ(passedPoints(), run.points);
        EXPECT_EQ(readTree(paths.packages), run.expectedPackages);
        EXPECT_EQ(readTree(paths.backup), run.expectedBackup);
        EXPECT_FALSE(fs::exists(paths.staging));
        if (!run.idleTime) {
            EXPECT_FALSE(fs::exists(vitrane::app::setAsideFolder(paths.packages)));
        }
    }
}

TEST(PackageSwapSteps, MarkingStagingWholeIsTheInstallationsPointAndMarkingACopyIsNot)
{
    testsupport::TempFolder folder("package-swap");
    writeTree(folder.path() / "staging", newContent);
    writeTree(folder.path() / "copy", newVideos);
    const PointRecorder recorder;
    ASSERT_FALSE(vitrane::app::markFolderWhole(folder.path() / "copy"));
    ASSERT_FALSE(vitrane::app::markStagingWhole(folder.path() / "staging"));
    EXPECT_EQ(passedPoints(), std::vector<std::string>{std::string(vitrane::app::faultpoints::stagingMarkedWhole)});
    EXPECT_TRUE(vitrane::app::isStagingWhole(folder.path() / "copy"));
}

TEST(InstalledFolderRecovery, TheStartRecoversThePackagesAndTheVideos)
{
    testsupport::TempFolder folder("installed-folders");
    vitrane::app::InstalledFolderPaths paths;
    paths.packages = {folder.path() / "packages", folder.path() / "packages-backup", folder.path() / "packages-staging",
        folder.path() / "caches" / "packages"};
    paths.videos = folder.path() / "videos";
    const auto videos = vitrane::app::folderSwapPaths(paths.videos);
    // Both stopped between their renames.
    writeTree(paths.packages.backup, oldContent);
    writeTree(paths.packages.staging, newContent);
    ASSERT_FALSE(vitrane::app::markStagingWhole(paths.packages.staging));
    writeTree(videos.previous, oldVideos);
    writeTree(videos.incoming, newVideos);
    ASSERT_FALSE(vitrane::app::markFolderWhole(videos.incoming));

    const auto outcome = vitrane::app::recoverInstalledFolders(paths);
    EXPECT_EQ(outcome.packages.swap, Swap::finished);
    EXPECT_EQ(outcome.videos.swap, VideoSwap::finished);
    EXPECT_EQ(readTree(paths.packages.packages), newContent);
    EXPECT_EQ(readTree(paths.videos), newVideos);
}

TEST(PackageFolderRecoveryDownloads, EveryEarlierDownloadGoesAndFoldersStay)
{
    testsupport::TempFolder folder("package-recovery");
    const PackageFolderPaths paths{folder.path() / "packages", folder.path() / "packages-backup",
        folder.path() / "packages-staging", folder.path() / "caches" / "packages"};
    writeTree(paths.downloads, {{".download-a1B2c3", "partial"}, {"N.zip", "whole archive"}, {"sub/kept.txt", "k"}});
    writeTree(paths.packages, oldContent);

    const auto outcome = vitrane::app::recoverPackageFolders(paths);
    EXPECT_EQ(outcome.removedDownloads, 2u);
    EXPECT_EQ(readTree(paths.downloads), (Tree{{"sub/kept.txt", "k"}}));
    EXPECT_EQ(readTree(paths.packages), oldContent);
}

TEST(PackageFolderRecoveryMark, OnlyAMarkedStagingFolderIsWholeAndRemovalTakesTheMarkFirst)
{
    testsupport::TempFolder folder("package-recovery");
    const auto staging = folder.path() / "packages-staging";
    writeTree(staging, newContent);
    EXPECT_FALSE(vitrane::app::isStagingWhole(staging));
    ASSERT_FALSE(vitrane::app::markStagingWhole(staging));
    EXPECT_TRUE(vitrane::app::isStagingWhole(staging));
    EXPECT_FALSE(vitrane::app::removeStaging(staging));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(vitrane::app::removeStaging(staging)) << "nothing there is no error";
}

} // namespace
} // namespace packagerecoverytests
