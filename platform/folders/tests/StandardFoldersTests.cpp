#include "platform/folders/StandardFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "testsupport/TempFolder.h"

namespace {

// GLib reads the home folder and user-dirs.dirs once per process: each case runs in a process of
// its own (tests/isolated.txt) and points them somewhere before the first lookup.
class StandardFoldersTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_.path() / ".config").c_str(), 1);
        std::filesystem::create_directories(home_.path() / ".config");
    }

    testsupport::TempFolder home_{"standard-folders"};
};

TEST_F(StandardFoldersTests, TheDesktopsDocumentsFolderIsUsed)
{
    std::ofstream(home_.path() / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiers é\"\n";
    EXPECT_EQ(platform::documentsFolder(), home_.path() / "Papiers é");
}

TEST_F(StandardFoldersTests, WithoutOneItIsDocumentsInTheHomeFolder)
{
    EXPECT_EQ(platform::documentsFolder(), home_.path() / "Documents");
}

TEST_F(StandardFoldersTests, AHomeFolderNamedAsDocumentsCountsAsNone)
{
    std::ofstream(home_.path() / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
    EXPECT_EQ(platform::documentsFolder(), home_.path() / "Documents");
}

TEST_F(StandardFoldersTests, CachesAreTheXDGCacheHome)
{
    setenv("XDG_CACHE_HOME", (home_.path() / "cache").c_str(), 1);
    EXPECT_EQ(platform::cachesFolder(), home_.path() / "cache");
}

TEST_F(StandardFoldersTests, AGroupContainerIsMadeOnTheFirstRequest)
{
    const auto data = home_.path() / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const auto expected = data / "vitrane" / "groups" / "group.example";
    EXPECT_EQ(platform::groupContainerFolder("group.example"), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(std::filesystem::status(expected).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    EXPECT_EQ(platform::groupContainerFolder("group.example"), expected);

    for (const auto* name : {"", ".", "..", "a/b", "../escape"})
        EXPECT_EQ(platform::groupContainerFolder(name), std::nullopt) << name;
    EXPECT_FALSE(std::filesystem::exists(data / "vitrane" / "escape"));

    // A file where the container belongs: none.
    std::ofstream(data / "vitrane" / "groups" / "group.file") << "in the way";
    EXPECT_EQ(platform::groupContainerFolder("group.file"), std::nullopt);
}

} // namespace
