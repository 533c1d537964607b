// The settings window's content through the view runtime over a launched application: the header's
// texts, the icon's size and pixels, the tabs and the window's limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/localization/LocalizationManager.h"
#include "app/settings/SettingsZud.h"
#include "app/settings/SettingsZudContent.h"
#include "app/settings/tests/SettingsContentTestSupport.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/render/DisplayList.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"

namespace {

namespace pui = platform::ui;
using vitrane::app::SettingsZud;
using vitrane::app::SettingsZudContent;
using vitrane::app::SettingsZudContentData;
using vitrane::app::SettingsZudGeneral;

class SettingsWindowContentTest : public startup_tests::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        pui::installSymbolCatalogue();
        launch();
        lifecycle_->cancelAllSequences();
        SettingsZudContent::setApplicationLifecycle([this] { return lifecycle_; });
        SettingsZudContent::setDataFactory([this](std::shared_ptr<vitrane::app::Lifecycle> lifecycle) {
            SettingsZudContentData::Collaborators given;
            given.previewsRoot = temp_.path() / "Documents";
            given.display = std::make_shared<settings_tests::RecordingDisplay>();
            return SettingsZudContentData::make(std::move(lifecycle), std::move(given));
        });
    }
    void TearDown() override
    {
        host_.reset();
        SettingsZudContent::setApplicationLifecycle({});
        SettingsZudContent::setDataFactory({});
        StartupFixture::TearDown();
    }

    static SettingsZud::AppInfo appInfo(std::optional<std::string> name, std::string version, std::string build)
    {
        auto info = SettingsZud::AppInfo::current();
        info.displayName = std::move(name);
        info.shortVersion = std::move(version);
        info.buildNumber = std::move(build);
        return info;
    }
    static SettingsZudGeneral::Readings readings()
    {
        SettingsZudGeneral::Readings given;
        given.wifiSSID = [] { return std::string("Store Wi-Fi"); };
        given.systemVersion = [] { return std::string("Version 12.5 (Build 6.1.0)"); };
        return given;
    }
    void show(SettingsZud::AppInfo info, pui::Size size = {420, 900})
    {
        host_ = std::make_unique<pui::ViewHost>(
            pui::makeView<SettingsZud>(lifecycle_, readings(), std::move(info)), size);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
        ASSERT_TRUE(testsupport::ui::waitForPictures(*host_));
    }
    bool shows(const std::string& text) const { return host_->description().find(text) != std::string::npos; }
    void tap(const std::string& id)
    {
        const auto frame = host_->frame(id);
        ASSERT_TRUE(frame) << id << "\n" << host_->description();
        host_->tap(testsupport::ui::centerOf(*frame));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }

    std::unique_ptr<pui::ViewHost> host_;
};

// The same with the application's texts in French, as the server hands them over for the staff's
// language (here the process's own).
class FrenchSettingsTest : public SettingsWindowContentTest {
protected:
    void SetUp() override
    {
        const auto folder = group() / std::string(vitrane::app::LocalizationManager::localePath);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (vitrane::app::LocalizationManager::currentLocaleIdentifier() + ".json"))
            << R"({"QVA.Done.Title": "Terminé"})";
        SettingsWindowContentTest::SetUp();
    }
};

} // namespace

TEST_F(FrenchSettingsTest, TheDoneButtonLiesUnderTheTabBarWholeAndClearOfBothTabs)
{
    bool dismissed = false;
    const auto environment
        = pui::EnvironmentValues().with<pui::DismissKey>(pui::DismissAction{[&dismissed] { dismissed = true; }});
    for (const pui::Size size : {SettingsZud::idealSize, SettingsZud::minimumSize}) {
        SCOPED_TRACE(size.width);
        host_ = std::make_unique<pui::ViewHost>(
            pui::makeView<SettingsZud>(lifecycle_, readings(), appInfo("Demo Unit", "2.4", "318")), size, environment);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
        const auto done = host_->frame("settingsDone");
        ASSERT_TRUE(done) << host_->description();
        EXPECT_TRUE(shows("\"Terminé\"")) << host_->description();
        for (const char* tab : {"tab.General", "tab.Content"}) {
            const auto item = host_->frame(tab);
            ASSERT_TRUE(item) << tab;
            EXPECT_FALSE(done->intersects(*item)) << tab;
            EXPECT_GE(done->minY(), item->maxY()) << tab << ": under the tab bar";
        }
        const auto list = host_->displayList();
        for (const auto& item : list.items())
            if (const auto* text = std::get_if<pui::DisplayList::Text>(&item))
                EXPECT_FALSE(text->layout && text->layout->isTruncated() && done->contains(text->bounds.origin))
                    << "the button's text is cut short";
        // Taps on the tabs choose them; the button dismisses.
        tap("tab.Content");
        EXPECT_TRUE(host_->frame("contentTab"));
        EXPECT_FALSE(dismissed);
        tap("settingsDone");
        EXPECT_TRUE(dismissed);
        dismissed = false;
    }
}

TEST_F(SettingsWindowContentTest, TheHeaderShowsTheNameAndTheVersionLineWithItsFallbacks)
{
    struct Row {
        std::optional<std::string> name;
        std::string version;
        std::string build;
        const char* shownName;
        const char* line;
    };
    for (const Row& row : {
             Row{std::nullopt, "2.4", "318", "Scovel", "Version 2.4 (318)"},
             Row{"Demo Unit", "2.4", "", "Demo Unit", "Version 2.4 ()"},
             Row{"Demo Unit", "", "", "Demo Unit", "Version  ()"},
         }) {
        SCOPED_TRACE(row.line);
        show(appInfo(row.name, row.version, row.build));
        EXPECT_TRUE(shows(std::string("\"") + row.shownName + "\"")) << host_->description();
        // No translation of the version word here: its default stands.
        EXPECT_TRUE(shows(std::string("\"") + row.line + "\"")) << host_->description();
        EXPECT_EQ(SettingsZud::versionLine(lifecycle_.get(), appInfo(row.name, row.version, row.build)), row.line);
        EXPECT_TRUE(shows("isSelectable")) << "the version line can be selected";
    }
    EXPECT_EQ(SettingsZud::versionLine(nullptr, appInfo(std::nullopt, "1", "2")), "Version 1 (2)");
}

TEST_F(SettingsWindowContentTest, TheIconIsSeventyTwoPixelsWithRoundedCorners)
{
    const auto info = appInfo(std::nullopt, "2.4", "318");
    ASSERT_TRUE(info.icon);
    ASSERT_TRUE(std::filesystem::exists(*info.icon)) << *info.icon;
    show(info);
    const auto icon = host_->frame("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size, (pui::Size{72, 72}));
    const auto pixels = host_->render(1);
    const auto at = [&](double x, double y) {
        return pixels.pixel(static_cast<int>(icon->minX() + x), static_cast<int>(icon->minY() + y));
    };
    // The picture's blue edge, its white middle, and no picture in the rounded-off corner.
    const auto edge = at(6, 36);
    EXPECT_GT(edge.b, 0.6);
    EXPECT_LT(edge.r, 0.4);
    EXPECT_TRUE(testsupport::ui::sameColor(at(36, 36), pui::Color::white(), 0.05));
    const auto corner = at(1, 1);
    EXPECT_FALSE(corner.b > 0.6 && corner.r < 0.4) << "clipped to the rounded rectangle";
    // The same size at twice the pixels, in points.
    const auto doubled = host_->render(2);
    EXPECT_EQ(doubled.width(), 2 * pixels.width());
}

TEST_F(SettingsWindowContentTest, TheWindowOpensOnGeneralAndKeepsTheHeaderAcrossTheTabs)
{
    show(appInfo("Demo Unit", "2.4", "318"));
    ASSERT_TRUE(host_->frame("generalTab"));
    EXPECT_FALSE(host_->frame("contentTab"));
    const auto header = host_->frame("header");
    ASSERT_TRUE(header);
    EXPECT_LT(header->maxY(), host_->frame("generalTab")->minY() + 1) << "the header lies above the tab";

    tap("tab.Content");
    ASSERT_TRUE(host_->frame("contentTab")) << host_->description();
    EXPECT_FALSE(host_->frame("generalTab"));
    EXPECT_EQ(host_->frame("header"), header);
    EXPECT_TRUE(shows("\"Demo Unit\""));

    tap("tab.General");
    EXPECT_TRUE(host_->frame("generalTab"));
    EXPECT_EQ(host_->frame("header"), header);
}

TEST_F(SettingsWindowContentTest, TheContentKeepsItsMinimumSizeInASmallerSpace)
{
    show(appInfo("Demo Unit", "2.4", "318"), {300, 400});
    const auto separator = host_->frame("separator");
    ASSERT_TRUE(separator);
    EXPECT_GE(separator->size.width, SettingsZud::minimumSize.width);
    EXPECT_NEAR(separator->size.height, 0.33, 0.01);

    host_->setSize({500, 800});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    EXPECT_EQ(host_->frame("separator")->size.width, 500);
}
