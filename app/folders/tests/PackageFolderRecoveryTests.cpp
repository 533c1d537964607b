#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/folders/PackageFolderRecovery.h"
#include "testsupport/TempFolder.h"

namespace packagerecoverytests {
namespace {

namespace fs = std::filesystem;
using vitrane::app::PackageFolderPaths;
using vitrane::app::PackageFolderRecovery;
using Swap = PackageFolderRecovery::Swap;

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
    if (run.stagingWhole)
        ASSERT_FALSE(vitrane::app::markStagingWhole(folders.staging));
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
