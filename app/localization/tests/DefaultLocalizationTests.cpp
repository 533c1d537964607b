#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/folders/AppFolder.h"
#include "app/folders/tests/TestHome.h"
#include "app/folders/tests/TestRecorders.h"
#include "app/localization/LocalizationManager.h"

namespace {

namespace fs = std::filesystem;
using appfolderstests::TestHome;
using vitrane::app::LocalizationManager;

// The manager as the application makes it: the group container of the test home, the shipped table.
class DefaultLocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { TestHome::shared().clear(); }

    static fs::path groups() { return TestHome::shared().data() / "vitrane" / "groups"; }

    std::shared_ptr<appfolderstests::EventRecorder> events_ = appfolderstests::EventRecorder::install();
};

TEST_F(DefaultLocalizationTest, ReadsTheGroupContainersTables)
{
    const auto folder
        = groups() / std::string(vitrane::app::applicationGroupIdentifier) / "supportedLocalesTranslation";
    fs::create_directories(folder);
    std::ofstream(folder / "fr_FR.json") << R"({"QVA.OK.Title": "D'accord"})";
    const LocalizationManager manager;
    ASSERT_EQ(manager.localizations().size(), 1u);
    EXPECT_EQ(manager.localizedString("QVA.OK.Title", "OK", std::string("fr_FR")), "D'accord");
}

TEST_F(DefaultLocalizationTest, ANewContainerOrNoneGivesTheShippedTable)
{
    // The container is made on the first request; its translation folder is not.
    const LocalizationManager first;
    EXPECT_TRUE(fs::is_directory(groups() / std::string(vitrane::app::applicationGroupIdentifier)));
    EXPECT_TRUE(first.localizations().contains("en_US"));
    ASSERT_EQ(events_->events().size(), 1u);
    EXPECT_TRUE(events_->events().front().message.starts_with("Localizations not found: "));

    // No container can be made where a file stands in the way: no event, the shipped table.
    TestHome::shared().clear();
    fs::create_directories(groups().parent_path());
    std::ofstream(groups()) << "in the way";
    const LocalizationManager second;
    EXPECT_EQ(second.localizedString("QVA.OK.Title", "Okay", std::string("en_US")), "OK");
    EXPECT_EQ(events_->events().size(), 1u);
}

} // namespace
