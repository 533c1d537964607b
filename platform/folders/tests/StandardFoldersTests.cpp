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

} // namespace
