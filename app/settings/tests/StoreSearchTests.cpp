// The store search window's content: its filter over the application's store list, its rows and
// check marks, a choice written into the session's defaults, the spinner of a window opened
// before the list arrived; headless through the view runtime, and in the program's own window on
// the private display with screenshots.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/program/ProgramScenes.h"
#include "app/session/Session.h"
#include "app/settings/SettingsZudContent.h"
#include "app/settings/StoreSearch.h"
#include "app/settings/tests/SettingsContentTestSupport.h"
#include "app/store/StoreManager.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

#include <gtk/gtk.h>

// Named: the topic's tests are compiled together.
namespace store_search_tests {

using settings_tests::numbers;

namespace pui = platform::ui;
using vitrane::app::StoreManager;
using vitrane::app::StoreSearch;
using vitrane::core::Store;

Store store(const std::string& number, const std::string& name)
{
    Store made;
    made.storeNumber = number;
    made.storeName = name;
    made.city.cityName = "Springfield";
    made.country.countryName = "United States";
    made.country.countryCode2L = "US";
    made.country.countryCode3L = "USA";
    return made;
}

TEST(StoreSearchFilter, FindsByDisplayNameThenNameThenNumberLowerCasedAndUntrimmed)
{
    const std::vector<Store> stores{store("R123", "Main St"), store("R200", "Tremain Mall"),
        store("R300", "Dômeplatz"), store("X9", "Harbour")};
    struct Row {
        const char* text;
        std::vector<std::string> found;
    };
    for (const auto& row : {
             Row{"", {"R123", "R200", "R300", "X9"}},
             Row{"r123 ma", {"R123"}}, // the display name alone holds it
             Row{"MAIN", {"R123", "R200"}}, // capitals find lower case
             Row{"main st", {"R123"}},
             Row{" main", {"R123"}}, // a leading blank is kept: only after "R123" in the display name
             Row{" ", {"R123", "R200", "R300", "X9"}}, // one blank is a search text
             Row{"DÔME", {"R300"}}, // lower-casing beyond ASCII
             Row{"x9", {"X9"}},
             Row{"nowhere", {}},
         }) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(numbers(StoreSearch::filteredStores(stores, row.text)), row.found);
    }
}

// The window's content over a launched application's session.
class StoreSearchTest : public startup_tests::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        launch();
        lifecycle_->cancelAllSequences();
        vitrane::app::SettingsZudContent::setApplicationLifecycle([this] { return lifecycle_; });
        StoreManager::allStores().send({});
    }
    void TearDown() override
    {
        host_.reset();
        StoreManager::allStores().send({});
        vitrane::app::SettingsZudContent::setApplicationLifecycle({});
        StartupFixture::TearDown();
    }
    pui::View window()
    {
        return pui::View(pui::makeView<StoreSearch>())
            .environment<pui::DismissKey>(pui::DismissAction{[this] { ++dismissed; }});
    }
    void show()
    {
        host_ = std::make_unique<pui::ViewHost>(window(), pui::Size{400, 600});
        pump();
    }
    void pump() { ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_)); }
    bool has(const std::string& id) const { return host_->frame(pui::ViewId(id)).has_value(); }

    int dismissed = 0;
    std::unique_ptr<pui::ViewHost> host_;
};

TEST_F(StoreSearchTest, OpenedBeforeTheListArrivedTheSpinnerStaysUntilItRendersAnew)
{
    show();
    EXPECT_TRUE(has("storeSearchSpinner"));
    EXPECT_FALSE(has("searchField"));
    StoreManager::allStores().send({store("R1", "One"), store("R2", "Two")});
    testsupport::drainMainLoop();
    pump();
    EXPECT_TRUE(has("storeSearchSpinner")) << "the list is not followed";
    host_->setRoot(window()); // opened anew
    pump();
    EXPECT_FALSE(has("storeSearchSpinner"));
    EXPECT_TRUE(has("searchField"));
    EXPECT_TRUE(has("store-R1"));
    EXPECT_TRUE(has("store-R2"));
}

TEST_F(StoreSearchTest, TyppingFiltersAndStoresNamedLikeTheSelectedOneAllShowTheCheck)
{
    StoreManager::allStores().send({store("R1", "Twin"), store("R2", "Twin"), store("R3", "Other")});
    lifecycle_->session()->selectedStore = store("R1", "Twin");
    show();
    EXPECT_TRUE(has("check-R1"));
    EXPECT_TRUE(has("check-R2"));
    EXPECT_FALSE(has("check-R3"));
    EXPECT_NE(host_->description().find("Springfield, United States"), std::string::npos);

    ASSERT_TRUE(host_->focus("searchField"));
    ASSERT_TRUE(host_->insertText("OTH"));
    pump();
    EXPECT_TRUE(has("store-R3"));
    EXPECT_FALSE(has("store-R1"));
    ASSERT_TRUE(host_->insertText("zzz"));
    pump();
    EXPECT_FALSE(has("store-R3")) << "no match: an empty list\n" << host_->description();
    EXPECT_TRUE(has("searchField"));
}

TEST_F(StoreSearchTest, AChoiceBecomesTheSessionsStoreWritesItsNumberAndClosesTheWindow)
{
    StoreManager::allStores().send({store("R1", "One"), store("R2", "Two")});
    show();
    ASSERT_TRUE(testsupport::ui::tapAt(*host_, testsupport::ui::centerOf(*host_->frame("store-R2"))));
    pump();
    EXPECT_EQ(lifecycle_->session()->selectedStore.get(), store("R2", "Two"));
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "R2");
    EXPECT_EQ(dismissed, 1);
    // The store already selected is written again and closes the window again.
    ASSERT_TRUE(testsupport::ui::tapAt(*host_, testsupport::ui::centerOf(*host_->frame("store-R2"))));
    pump();
    EXPECT_EQ(dismissed, 2);
}

// The program's own store search window on the private display.
class StoreSearchWindowTest : public StoreSearchTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        StoreSearchTest::SetUp();
        static int made = 0;
        const std::string identifier = "com.vastel.ozt.VitraneApp.StoreSearchTests" + std::to_string(++made);
        application_ = gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE);
        ASSERT_TRUE(g_application_register(G_APPLICATION(application_), nullptr, nullptr));
        scenes_ = std::make_unique<vitrane::app::ProgramScenes>(application_);
    }
    void TearDown() override
    {
        scenes_.reset();
        while (g_main_context_iteration(nullptr, FALSE)) { }
        if (application_)
            g_object_unref(application_);
        StoreSearchTest::TearDown();
    }
    static std::filesystem::path screenshotFolder()
    {
        const auto folder = std::filesystem::path(testing::TempDir()) / "store-search";
        std::filesystem::create_directories(folder);
        return folder;
    }
    static bool hasDarkPixelsIn(const pui::Bitmap& pixels, double scale, const pui::Rect& frame)
    {
        return hasInkIn(pixels, scale, frame, 0.4);
    }
    // More than a few pixels darker than `below` in every channel inside the frame.
    static bool hasInkIn(const pui::Bitmap& pixels, double scale, const pui::Rect& frame, double below)
    {
        int dark = 0;
        for (int y = int(frame.origin.y * scale); y < int((frame.origin.y + frame.size.height) * scale); ++y)
            for (int x = int(frame.origin.x * scale); x < int((frame.origin.x + frame.size.width) * scale); ++x) {
                if (x >= pixels.width() || y >= pixels.height())
                    continue;
                const auto c = pixels.pixel(x, y);
                dark += c.r < below && c.g < below && c.b < below ? 1 : 0;
            }
        return dark > 10;
    }

    GtkApplication* application_ = nullptr;
    std::unique_ptr<vitrane::app::ProgramScenes> scenes_;
};

TEST_F(StoreSearchWindowTest, TheWindowWaitsThenListsAndAClickPicksAndClosesIt)
{
    scenes_->openWindowAction()("storeSearch");
    auto* host = scenes_->storeSearchHost();
    ASSERT_TRUE(host);
    // The spinner turns for as long as it shows: the window is never quiet.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return host->framesDrawn() > 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(host->size(), (pui::Size{400, 600}));
    const auto spinner = host->viewHost().frame("storeSearchSpinner");
    ASSERT_TRUE(spinner);
    ASSERT_TRUE(testsupport::gtk::waitForScreenshot(
        *host, [&](const pui::Bitmap& pixels) { return hasInkIn(pixels, host->scale(), *spinner, 0.8); }));
    host->screenshot().writePng((screenshotFolder() / "waiting.png").string());

    // The list arrives; opened anew, the same window lists the stores.
    StoreManager::allStores().send({store("R1", "One"), store("R2", "Two")});
    EXPECT_TRUE(host->viewHost().frame("storeSearchSpinner")) << "the list is not followed";
    scenes_->openStoreSearch();
    EXPECT_EQ(scenes_->storeSearchHost(), host);
    const auto row = host->viewHost().frame("store-R2");
    ASSERT_TRUE(row);
    ASSERT_TRUE(testsupport::gtk::waitForScreenshot(*host, [&](const pui::Bitmap& pixels) {
        return hasDarkPixelsIn(pixels, host->scale(), *row);
    }));
    const pui::Bitmap listed = host->screenshot();
    listed.writePng((screenshotFolder() / "listed.png").string());
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !host->viewHost().frame("storeSearchSpinner"); }));

    testsupport::gtk::click(*host, testsupport::ui::centerOf(*row));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !scenes_->storeSearchWindow(); }, std::chrono::seconds(20)));
    EXPECT_EQ(lifecycle_->session()->selectedStore.get(), store("R2", "Two"));
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "R2");
}

} // namespace store_search_tests
