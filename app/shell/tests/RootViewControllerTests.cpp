// The root view controller with the example package: the landing window and the lifecycle flags,
// a package whose landing page is missing, the UI-test argument without a test package, content
// reset, and the store-mode covers in windows of their own on the private display (their
// notifications, their pixels, and a click that uncovers the page beneath).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/lifecycle/Lifecycle.h"
#include "app/shell/DocumentView.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScovelWindowController.h"
#include "app/shell/WindowManager.h"
#include "app/analytics/AnalyticsAppEvent.h"
#include "viewengine/page/CompositeSettings.h"
#include "app/shell/tests/ScreenSaverTestSupport.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::app;
namespace fs = std::filesystem;
using platform::ui::Bitmap;
using platform::ui::Color;

namespace {

bool isBlack(const Color& c)
{
    return c.r < 0.05 && c.g < 0.05 && c.b < 0.05;
}
bool isLight(const Color& c)
{
    return c.r > 0.6 && c.g > 0.6 && c.b > 0.6;
}

class RootView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        folder_ = shelltests::copyExamplePackage(temp_.path());
        WindowManager::Collaborators windows;
        windows.lifecycle = lifecycle_;
        windows.displays = shelltests::TableDisplayProvider::oneScreen();
        windows.logEvent = [](const AnalyticsAppEvent&) {};
        windows.notificationCenter = &center_;
        manager_ = WindowManager::make(std::move(windows));
        for (const auto* name : {StoreModeNotificationName::blackoutModeDidBegin.data(),
                 StoreModeNotificationName::normalModeDidBegin.data()}) {
            observers_.push_back(center_.observe(std::string(name), {}, std::nullopt,
                [this](const platform::Notification& note) { posted_.push_back(note.name); }));
        }
    }

    void TearDown() override
    {
        // The windows go before the document they show.
        if (manager_) {
            manager_->closeAllWindows();
            manager_->setDocument(nullptr);
        }
        if (root_)
            root_->closeCurrentDocument();
        root_.reset();
        manager_.reset();
        testsupport::drainMainLoop();
    }

    using ProfileCheck = std::function<void(const std::function<void(bool)>&)>;
    void makeRoot(std::vector<std::string> arguments = {},
        ProfileCheck checkInstalledProfiles = [](const std::function<void(bool)>& answer) { answer(true); })
    {
        RootViewController::Collaborators root;
        root.lifecycle = lifecycle_;
        root.windowManager = manager_;
        root.arguments = std::move(arguments);
        root.testPackageURL = [] { return std::optional<fs::path>(); };
        root.checkInstalledProfiles = std::move(checkInstalledProfiles);
        root.documentCollaborators = shelltests::quietDocumentCollaborators();
        root.localizer = [](std::string_view, std::string_view fallback) { return std::string(fallback); };
        root.notificationCenter = &center_;
        root_ = RootViewController::make(std::move(root));
    }

    std::shared_ptr<Document> open()
    {
        auto future = root_->openDocument(folder_);
        if (!testsupport::runMainLoopUntil([&] { return future.isCompleted(); }, std::chrono::seconds(60)))
            return nullptr;
        return *future.peek();
    }

    void replaceLandingPage(const std::string& identifier)
    {
        const auto file = folder_ / "settings.json";
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        std::string json = text.str();
        const std::string key = "\"landingPage\" : \"";
        const auto at = json.find(key);
        ASSERT_NE(at, std::string::npos);
        json.replace(at + key.size(), 36, identifier);
        std::ofstream(file) << json;
    }

    testsupport::TempFolder temp_{"shell-root"};
    fs::path folder_;
    platform::NotificationCenter center_;
    std::vector<platform::AnyCancellable> observers_;
    std::vector<std::string> posted_;
    std::shared_ptr<Lifecycle> lifecycle_ = Lifecycle::make({});
    std::shared_ptr<WindowManager> manager_;
    std::shared_ptr<RootViewController> root_;
};

} // namespace

TEST_F(RootView, OpeningThePackageShowsItsLandingWindowAndEndsTheFreshLaunch)
{
    makeRoot();
    int announcements = 0;
    auto watch = root_->currentDocumentPublished().publisher().sink([&](const auto&) { ++announcements; });
    const auto document = open();
    ASSERT_TRUE(document);
    EXPECT_EQ(root_->currentDocument(), document);
    EXPECT_EQ(root_->currentPackage(), document->package());
    EXPECT_EQ(manager_->document(), document);
    const auto landing = document->package()->page(document->package()->settings()->landingPage());
    ASSERT_EQ(manager_->windowControllers().size(), 1u);
    EXPECT_EQ(manager_->windowControllers().begin()->second->page(), landing);
    EXPECT_TRUE(lifecycle_->mode().isNormalMode());
    EXPECT_FALSE(lifecycle_->mode().isFreshLaunch());
    ASSERT_TRUE(root_->documentViewController());
    EXPECT_EQ(root_->childViewControllers().size(), 1u);
    EXPECT_TRUE(root_->displayModel()->settings()->isWebViewInspectable.get());
    EXPECT_TRUE(root_->recreatePreloadableWebViews());

    manager_->closeAllWindows();
    root_->closeCurrentDocument();
    EXPECT_FALSE(root_->currentDocument());
    EXPECT_FALSE(root_->documentViewController());
    EXPECT_FALSE(root_->displayModel());
    EXPECT_TRUE(root_->childViewControllers().empty());
    EXPECT_FALSE(root_->recreatePreloadableWebViews());
    // The initial value, the opened document and the cleared one.
    EXPECT_EQ(announcements, 3);
}

// Every view of the page observes the settings: an answer that leaves the switch as it was
// announces nothing (the page is not evaluated again for it); one that turns it on does.
TEST_F(RootView, AnInstalledProfileAnswerIsAnnouncedOnlyWhenItChangesTheInspectableSwitch)
{
    std::function<void(bool)> answer;
    makeRoot({}, [&](const std::function<void(bool)>& given) { answer = given; });
    ASSERT_TRUE(open());
    ASSERT_TRUE(answer);
    const auto settings = root_->displayModel()->settings();
    int changes = 0;
    auto watch = settings->objectWillChange().sink([&](platform::Void) { ++changes; });
    answer(false);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(settings->isWebViewInspectable.get());
    answer(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(settings->isWebViewInspectable.get());
}

TEST_F(RootView, APackageWithoutItsLandingPageShowsTheFirstPagesTreeAndOpensNoWindow)
{
    replaceLandingPage(foundation::UUID::random().uuidString());
    makeRoot();
    const auto document = open();
    ASSERT_TRUE(document);
    EXPECT_EQ(root_->currentDocument(), document);
    ASSERT_TRUE(root_->displayModel());
    const auto& first = document->package()->pages().front();
    EXPECT_EQ(root_->displayModel()->pageViewData.get()->identifier(), first->decodedViewData()->identifier());
    EXPECT_TRUE(manager_->windowControllers().empty());
    EXPECT_FALSE(lifecycle_->mode().isNormalMode());
    EXPECT_TRUE(lifecycle_->mode().isFreshLaunch());
}

TEST_F(RootView, TheUITestArgumentWithoutATestPackageOpensNothing)
{
    makeRoot({std::string(RootViewController::uiTestArgument)});
    root_->viewDidLoad();
    EXPECT_FALSE(open());
    EXPECT_FALSE(root_->currentDocument());
    EXPECT_FALSE(root_->documentViewController());
    EXPECT_TRUE(manager_->windowControllers().empty());
}

TEST_F(RootView, ResetContentReopensThePackageAndWithoutADocumentDoesNothing)
{
    makeRoot();
    auto none = root_->resetContent();
    ASSERT_TRUE(none.isCompleted());
    EXPECT_FALSE(*none.peek());

    const auto first = open();
    ASSERT_TRUE(first);
    manager_->closeAllWindows();
    auto reset = root_->resetContent();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return reset.isCompleted(); }, std::chrono::seconds(60)));
    const auto second = *reset.peek();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(root_->currentDocument(), second);
    EXPECT_EQ(second->fileURL(), folder_);
    EXPECT_EQ(root_->childViewControllers().size(), 1u);
}

TEST_F(RootView, StoreModesReplaceTheCoverAndPostTheirNotifications)
{
    makeRoot();
    // Normal mode without a cover does nothing.
    root_->beginNormalMode();
    EXPECT_TRUE(posted_.empty());
    EXPECT_FALSE(root_->overlayView());

    root_->beginBlackoutMode();
    const auto blackout = root_->overlayView();
    ASSERT_TRUE(blackout);
    EXPECT_EQ(blackout->mode(), OverlayView::Mode::blackout);
    ASSERT_TRUE(blackout->window());
    EXPECT_EQ(posted_, std::vector<std::string>{"QVA.blackoutModeDidBegin"});

    root_->beginQuietMode();
    EXPECT_FALSE(blackout->window());
    const auto quiet = root_->overlayView();
    ASSERT_TRUE(quiet && quiet->window());
    EXPECT_EQ(quiet->mode(), OverlayView::Mode::quietHours);
    EXPECT_EQ(posted_.size(), 1u);

    root_->beginBlackoutMode();
    root_->beginNormalMode();
    root_->beginNormalMode();
    EXPECT_FALSE(root_->overlayView()->window());
    EXPECT_EQ(posted_, (std::vector<std::string>{"QVA.blackoutModeDidBegin", "QVA.blackoutModeDidBegin",
                           "QVA.normalModeDidBegin", "QVA.normalModeDidBegin"}));

    // Without a main screen there is no cover; the blackout is still posted.
    RootViewController::Collaborators withoutScreen;
    withoutScreen.mainScreenSize = [] { return std::optional<platform::ui::Size>(); };
    withoutScreen.notificationCenter = &center_;
    auto screenless = RootViewController::make(std::move(withoutScreen));
    screenless->beginBlackoutMode();
    screenless->beginQuietMode();
    EXPECT_FALSE(screenless->overlayView());
    EXPECT_EQ(posted_.back(), "QVA.blackoutModeDidBegin");
    EXPECT_EQ(posted_.size(), 5u);
}

TEST_F(RootView, TheBlackoutCoverIsBlackTheQuietCoverCentresItsMessageAndAClickUncoversThePage)
{
    makeRoot();
    auto page = platform::gtk::WindowHost::create(
        platform::ui::View(Color::blue()), {.size = platform::ui::Size{800, 600}});
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*page));

    root_->beginBlackoutMode();
    auto* cover = root_->overlayView()->window();
    ASSERT_TRUE(cover);
    ASSERT_TRUE(testsupport::gtk::waitForScreenshot(*cover, [](const Bitmap& shot) {
        if (shot.width() < 100)
            return false;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7)
                if (!isBlack(shot.pixel(x, y)))
                    return false;
        return true;
    }));

    root_->beginQuietMode();
    cover = root_->overlayView()->window();
    ASSERT_TRUE(cover);
    // Light text pixels only around the centre, their box centred on the screen.
    ASSERT_TRUE(testsupport::gtk::waitForScreenshot(*cover, [](const Bitmap& shot) {
        int minX = shot.width(), maxX = -1, minY = shot.height(), maxY = -1;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                if (isLight(shot.pixel(x, y))) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0)
            return false;
        const double centreX = (minX + maxX) / 2.0, centreY = (minY + maxY) / 2.0;
        return std::abs(centreX - shot.width() / 2.0) < 12 && std::abs(centreY - shot.height() / 2.0) < 12
            && maxX - minX > 150 && maxX - minX < shot.width() / 2 && maxY - minY < 60
            && isBlack(shot.pixel(10, 10));
    }));

    testsupport::gtk::click(*cover, {960, 540});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return root_->overlayView()->window() == nullptr; }));
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(*page, [](const Bitmap& shot) {
        return shot.width() > 0 && testsupport::ui::sameColor(shot.pixel(shot.width() / 2, shot.height() / 2), Color::blue());
    }));
    // Normal mode after a click finds the cover still referenced and posts.
    root_->beginNormalMode();
    EXPECT_EQ(posted_.back(), "QVA.normalModeDidBegin");
}
