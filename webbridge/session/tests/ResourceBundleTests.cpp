#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "webbridge/session/ResourceBundle.h"
#include "webbridge/session/Session.h"
#include "webbridge/session/tests/SessionTestSupport.h"

using namespace vitrane::webbridge;
namespace fs = std::filesystem;

namespace {

TEST(ResourceBundleTest, TheFirstCandidateWithTheFolderWins)
{
    testsupport::TempFolder root;
    const fs::path data = root.path() / "share";
    const fs::path library = root.path() / "lib";
    const fs::path program = root.path() / "bin";
    const std::vector<fs::path> candidates = {data, library, program};

    struct Case {
        std::string name;
        std::vector<fs::path> holding;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"data folder beats a copy beside the library", {data, library, program}, data},
        {"beside the library", {library, program}, library},
        {"the program's folder", {program}, program},
    };
    for (const auto& c : cases) {
        for (const auto& folder : candidates)
            fs::remove_all(folder / ResourceBundle::folderName);
        for (const auto& folder : c.holding)
            fs::create_directories(folder / ResourceBundle::folderName);
        EXPECT_EQ(ResourceBundle::find(candidates), c.expected / ResourceBundle::folderName) << c.name;
    }
}

TEST(ResourceBundleTest, WithoutTheFolderItLogsAndGoesOn)
{
    auto log = std::make_shared<sessiontest::RecordingLog>();
    Session::shared().setLogDelegate(log);
    testsupport::TempFolder root;
    // A plain file of that name is no resource folder.
    fs::create_directories(root.path() / "a");
    {
        std::ofstream(root.path() / "a" / ResourceBundle::folderName) << "x";
    }

    EXPECT_EQ(ResourceBundle::find({root.path() / "a", root.path() / "missing"}), std::nullopt);
    const std::vector<sessiontest::RecordingLog::Line> expected
        = {{Logger::Level::error, "unable to find bundle named SignKit_SignKit"}};
    EXPECT_EQ(log->lines(), expected);
    Session::shared().setLogDelegate(nullptr);
}

TEST(ResourceBundleTest, TheBuildTreeLaysOneOutBesideTheLibrary)
{
    const auto& bundle = ResourceBundle::shared();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->filename(), ResourceBundle::folderName);
    EXPECT_TRUE(fs::is_directory(*bundle));
}

} // namespace
