#include <gtest/gtest.h>

#include <fstream>

#include "content/files/NoBackupFileManager.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(NoBackupFileManager, TheCopyIsMarkedAtEveryDepthAndLinksAreLeftAlone)
{
    testsupport::TempFolder folder;
    const auto source = folder.path() / "tree";
    writeFile(source / "a.txt", "a");
    writeFile(source / "sub" / "deeper" / "b.txt", "b");
    // A link back up the tree would never end a walk that followed it.
    fs::create_directory_symlink(source, source / "sub" / "loop");

    NoBackupFileManager manager;
    ASSERT_FALSE(manager.copyItem(source, folder.path() / "copy"));
    for (const auto& item : {fs::path("copy"), fs::path("copy/a.txt"), fs::path("copy/sub"),
             fs::path("copy/sub/deeper"), fs::path("copy/sub/deeper/b.txt")})
        EXPECT_TRUE(NoBackupFileManager::isExcludedFromBackup(folder.path() / item)) << item;
    EXPECT_TRUE(fs::is_symlink(folder.path() / "copy" / "sub" / "loop"));
    EXPECT_FALSE(NoBackupFileManager::isExcludedFromBackup(source));
    EXPECT_FALSE(NoBackupFileManager::isExcludedFromBackup(source / "a.txt"));

    ASSERT_FALSE(manager.copyItem(source / "a.txt", folder.path() / "single.txt"));
    EXPECT_TRUE(NoBackupFileManager::isExcludedFromBackup(folder.path() / "single.txt"));
}

TEST(NoBackupFileManager, ARefusedCopyMarksNothing)
{
    testsupport::TempFolder folder;
    writeFile(folder.path() / "a.txt", "a");
    writeFile(folder.path() / "existing.txt", "old");
    NoBackupFileManager manager;
    EXPECT_EQ(manager.copyItem(folder.path() / "a.txt", folder.path() / "existing.txt"), std::errc::file_exists);
    EXPECT_FALSE(NoBackupFileManager::isExcludedFromBackup(folder.path() / "existing.txt"));
    EXPECT_TRUE(manager.copyItem(folder.path() / "missing", folder.path() / "other"));
    EXPECT_FALSE(fs::exists(folder.path() / "other"));
    // An item that cannot be read is skipped without an error.
    EXPECT_FALSE(manager.markExcludedFromBackup(folder.path() / "missing"));
}

} // namespace
