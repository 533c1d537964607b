// Page windows of the example package on the private display: one window per window identifier,
// the landing window reopened when closed outside the screensaver and blackout, close handling of
// foreign identifiers, the window notifications, size, opacity, place and fade of a window, and
// the screensaver's close-and-reopen sequence on the manual clock.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScovelWindowController.h"
#include "app/shell/ScreenSaverWindowController.h"
#include "app/shell/WindowManager.h"
#include "app/shell/tests/ScreenSaverTestSupport.h"
#include "app/shell/tests/ScreenStackingWatch.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace vitrane::app;
using platform::ui::Point;
using platform::ui::Size;
using Style = vitrane::ui::WindowData::WindowStyle;
using Alignment = vitrane::ui::WindowData::Alignment;

namespace {

class PageWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        folder_ = shelltests::copyExamplePackage(temp_.path());
        WindowManager::Collaborators windows;
        windows.lifecycle = lifecycle_;
        windows.isScreenSaverOrBlackout = [this] { return screenSaverOrBlackout_; };
        windows.raiseCoveringWindows = [this] {
            ++coveringWindowsRaised_;
            if (raiseCovering_)
                raiseCovering_();
        };
        windows.canRaiseWindows = [this] { return canRaiseWindows_; };
        windows.displays = displays_;
        windows.logEvent = [this](const AnalyticsAppEvent& event) {
            events_.emplace_back(event.eventName());
            eventTypes_.emplace_back(event.eventType());
        };
        windows.notificationCenter = &center_;
        manager_ = WindowManager::make(std::move(windows));
        RootViewController::Collaborators root;
        root.lifecycle = lifecycle_;
        root.windowManager = manager_;
        root.checkInstalledProfiles = [](const std::function<void(bool)>& answer) { answer(false); };
        root.documentCollaborators = shelltests::quietDocumentCollaborators();
        root_ = RootViewController::make(std::move(root));
        document_ = shelltests::openDocument(folder_, shelltests::quietDocumentCollaborators());
        ASSERT_TRUE(document_);
        const auto& package = document_->package();
        landing_ = package->page(package->settings()->landingPage());
        ASSERT_TRUE(landing_);
        ASSERT_GE(package->pages().size(), 3u);
        for (const auto& page : package->pages()) {
            if (page != landing_)
                others_.push_back(page);
        }
        // Small windows, so that they fit on the display side by side.
        for (const auto& page : package->pages()) {
            auto& frame = page->settings->windowData.appearance.frame;
            frame.width = 400;
            frame.height = 300;
            frame.minWidth = 200;
            frame.minHeight = 200;
        }
        manager_->setDocument(document_);
    }

    void TearDown() override
    {
        manager_->closeAllWindows();
        manager_.reset();
        root_.reset();
        if (document_)
            document_->close();
        testsupport::drainMainLoop();
    }

    std::string idText(const std::shared_ptr<vitrane::core::Page>& page) const
    {
        return page->settings->windowData.id.uuidString();
    }
    std::shared_ptr<ScovelWindowController> controller(const std::shared_ptr<vitrane::core::Page>& page) const
    {
        auto found = manager_->windowControllers().find(page->settings->windowData.id);
        return found == manager_->windowControllers().end() ? nullptr : found->second;
    }
    bool isOpen(const std::shared_ptr<vitrane::core::Page>& page) const
    {
        auto shown = controller(page);
        return shown && shown->window();
    }

    testsupport::TempFolder temp_{"shell-windows"};
    std::filesystem::path folder_;
    platform::NotificationCenter center_;
    std::shared_ptr<Lifecycle> lifecycle_ = Lifecycle::make({});
    std::shared_ptr<WindowManager> manager_;
    std::shared_ptr<RootViewController> root_;
    std::shared_ptr<Document> document_;
    std::shared_ptr<vitrane::core::Page> landing_;
    std::vector<std::shared_ptr<vitrane::core::Page>> others_;
    bool screenSaverOrBlackout_ = false;
    bool canRaiseWindows_ = true;
    int coveringWindowsRaised_ = 0;
    // What raising the covering windows does besides being counted.
    std::function<void()> raiseCovering_;
    std::vector<std::string> events_;
    std::vector<std::string> eventTypes_;
    // The displays windows are placed on.
    std::shared_ptr<platform::gtk::DisplayProvider> displays_ = shelltests::TableDisplayProvider::oneScreen();
};

// Runs in a process of its own, on a wide private display whose one monitor starts at x 1920 where
// a second screen would lie, with the system's display list: the display of a process is chosen
// once, and the other tests of this program need the plain one. The test re-runs itself in a child
// process, which does the work.
class PageWindowsOnASecondScreen : public PageWindows {
protected:
    static constexpr const char* childVariable = "VITRANE_TEST_SECOND_SCREEN";
    static bool inChild() { return std::getenv(childVariable) != nullptr; }

    void SetUp() override
    {
        if (!inChild())
            return;
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay(testsupport::gtk::PrivateScreens::secondScreen));
        displays_ = platform::gtk::DisplayProvider::system();
        PageWindows::SetUp();
    }
    void TearDown() override
    {
        if (inChild())
            PageWindows::TearDown();
    }

    // Runs the current test in a child process and tells whether it passed.
    static bool passesInAChildProcess()
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
        g_subprocess_launcher_setenv(launcher, childVariable, "1", TRUE);
        // The child keeps the display's GL driver loaded as this program does (the library takes
        // itself out of LD_PRELOAD once loaded, so it is handed on by name): the leak check and
        // the thread sanitizer's suppressions need the driver mapped until the child ends.
        if (const char* keep = std::getenv("VITRANE_KEEP_GL_DRIVER"); keep && std::filesystem::exists(keep)) {
            const char* others = std::getenv("LD_PRELOAD");
            const std::string preload = others && *others ? std::string(keep) + ":" + others : std::string(keep);
            g_subprocess_launcher_setenv(launcher, "LD_PRELOAD", preload.c_str(), TRUE);
        }
        // The child goes with this process.
        g_subprocess_launcher_set_child_setup(
            launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
        GError* error = nullptr;
        GSubprocess* child = g_subprocess_launcher_spawn(launcher, &error, self.c_str(), filter.c_str(), nullptr);
        g_object_unref(launcher);
        if (!child) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return false;
        }
        const bool waited = g_subprocess_wait(child, nullptr, nullptr);
        const bool passed = waited && g_subprocess_get_if_exited(child) && g_subprocess_get_exit_status(child) == 0;
        g_object_unref(child);
        return passed;
    }
};

} // namespace

TEST_F(PageWindowsOnASecondScreen, PageWindowsAndAlignedWindowsLieOnTheScreenStartingAtX1920)
{
    if (!inChild()) {
        EXPECT_TRUE(passesInAChildProcess()) << "the child's output above tells what failed";
        return;
    }
    const auto screens = displays_->screens();
    ASSERT_EQ(screens.size(), 1u);
    ASSERT_EQ(screens[0].frame, (platform::ui::Rect{1920, 0, 1920, 1080}));
    ASSERT_EQ(manager_->placementDisplay(), screens[0].displayID);

    // Page windows: aligned there, then moved by the offsets (16 + 24 down, 40 right).
    auto& frame = others_[0]->settings->windowData.appearance.frame;
    frame = {};
    frame.width = 800;
    frame.height = 600;
    frame.alignment = Alignment::center;
    manager_->showPage(others_[0]);
    auto shown = controller(others_[0]);
    ASSERT_TRUE(shown && shown->window());
    EXPECT_EQ(shown->placement(), (Point{2480, 164}));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return shown->window()->positionOnScreen() == Point{2480, 164}; }));
    auto& corner = others_[1]->settings->windowData.appearance.frame;
    corner = frame;
    corner.alignment = Alignment::topLeading;
    corner.offsetX = 40;
    corner.offsetY = 16;
    manager_->showPage(others_[1]);
    shown = controller(others_[1]);
    ASSERT_TRUE(shown && shown->window());
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return shown->window()->positionOnScreen() == Point{1960, 40}; }));

    // The window host's own alignment, read back from the X server.
    auto window = platform::gtk::WindowHost::create(
        platform::ui::View(platform::ui::Color::red()), platform::gtk::WindowOptions{.size = Size{800, 600}});
    ASSERT_TRUE(window);
    window->align(platform::gtk::WindowAlignment::bottomTrailing, platform::ui::LayoutDirection::rightToLeft,
        *screens[0].displayID);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return window->positionOnScreen() == Point{1920, 480}; }));
    window->close();
}

TEST_F(PageWindows, TwoShowPageCallsForOneWindowIdentifierOpenOneWindow)
{
    others_[1]->settings->windowData.id = others_[0]->settings->windowData.id;
    manager_->showPage(others_[0]);
    manager_->showPage(others_[1]);
    manager_->showPage(others_[0]);
    ASSERT_EQ(manager_->windowControllers().size(), 1u);
    EXPECT_EQ(controller(others_[0])->page(), others_[0]);
    EXPECT_EQ(manager_->currentPage(), others_[0]);
    EXPECT_EQ(controller(others_[0])->window()->size(), (Size{400, 300}));
    // The window carries the description's id in upper case.
    EXPECT_EQ(controller(others_[0])->identifier(), idText(others_[0]));
}

TEST_F(PageWindows, ClosingTheLandingWindowReopensItAtOnceOutsideTheScreenSaverAndTheBlackout)
{
    for (bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed ? "screensaver or blackout" : "landing content");
        screenSaverOrBlackout_ = suppressed;
        events_.clear();
        manager_->showPage(landing_);
        ASSERT_TRUE(isOpen(landing_));
        const auto first = controller(landing_);
        first->window()->close();
        EXPECT_EQ(events_, std::vector<std::string>{"window-closed"});
        if (suppressed) {
            EXPECT_FALSE(controller(landing_));
            EXPECT_TRUE(manager_->windowControllers().empty());
        } else {
            ASSERT_TRUE(isOpen(landing_));
            EXPECT_NE(controller(landing_), first);
            EXPECT_EQ(manager_->windowControllers().size(), 1u);
        }
        manager_->closeAllWindows();
        EXPECT_TRUE(manager_->windowControllers().empty());
    }
}

TEST_F(PageWindows, ClosingAnotherWindowForgetsItAndLeavesTheLandingWindowAlone)
{
    manager_->showPage(landing_);
    manager_->showPage(others_[0]);
    const auto landingController = controller(landing_);
    controller(others_[0])->window()->close();
    EXPECT_FALSE(controller(others_[0]));
    EXPECT_EQ(controller(landing_), landingController);
    EXPECT_EQ(events_, std::vector<std::string>{"window-closed"});
}

// Closing another window never reopens the landing window, also when the landing window was
// closed earlier (in the screensaver) and landing content shows again now.
TEST_F(PageWindows, ClosingAnotherWindowDoesNotReopenAClosedLandingWindow)
{
    manager_->showPage(landing_);
    manager_->showPage(others_[0]);
    manager_->showPage(others_[1]);
    screenSaverOrBlackout_ = true;
    controller(landing_)->window()->close();
    EXPECT_FALSE(controller(landing_));
    screenSaverOrBlackout_ = false;
    controller(others_[0])->window()->close();
    EXPECT_FALSE(controller(others_[0]));
    EXPECT_FALSE(controller(landing_)) << "the landing window stays closed";
    EXPECT_TRUE(isOpen(others_[1]));
    EXPECT_EQ(manager_->windowControllers().size(), 1u);
    // One event per close, each of type "touchend" and name "window-closed".
    EXPECT_EQ(events_, (std::vector<std::string>{"window-closed", "window-closed"}));
    EXPECT_EQ(eventTypes_, (std::vector<std::string>{"touchend", "touchend"}));
}

TEST_F(PageWindows, ACloseOfAWindowWhoseIdentifierIsNoUUIDLeavesTheMapUnchanged)
{
    manager_->showPage(others_[0]);
    manager_->showPage(landing_);
    for (const std::optional<std::string>& identifier :
        {std::optional<std::string>("landing"), std::optional<std::string>(), std::optional<std::string>("")}) {
        manager_->windowWillClose(identifier);
        EXPECT_EQ(manager_->windowControllers().size(), 2u);
        EXPECT_TRUE(isOpen(others_[0]));
        EXPECT_TRUE(isOpen(landing_));
    }
    // The analytics event is written for every close all the same.
    EXPECT_EQ(events_.size(), 3u);
}

TEST_F(PageWindows, PresentAndDismissWindowFollowTheUUIDTheyCarry)
{
    const auto identifier = others_[1]->settings->windowData.id;
    center_.post(
        std::string(WindowManagerNotificationName::presentWindow), platform::AnyObject::value(identifier.uuidString()));
    center_.post(std::string(WindowManagerNotificationName::presentWindow), {});
    center_.post(std::string(WindowManagerNotificationName::presentWindow),
        platform::AnyObject::value(foundation::UUID::random()));
    EXPECT_TRUE(manager_->windowControllers().empty());

    center_.post(std::string(WindowManagerNotificationName::presentWindow), platform::AnyObject::value(identifier));
    EXPECT_TRUE(isOpen(others_[1]));

    center_.post(
        std::string(WindowManagerNotificationName::dismissWindow), platform::AnyObject::value(identifier.uuidString()));
    EXPECT_TRUE(isOpen(others_[1]));
    center_.post(std::string(WindowManagerNotificationName::dismissWindow), platform::AnyObject::value(identifier));
    EXPECT_TRUE(manager_->windowControllers().empty());
}

TEST_F(PageWindows, DemoContentChangedClosesEveryWindow)
{
    manager_->showPage(landing_);
    manager_->showPage(others_[0]);
    manager_->showPage(others_[1]);
    ASSERT_EQ(manager_->windowControllers().size(), 3u);
    center_.post(std::string(WindowManagerNotificationName::demoContentChanged));
    EXPECT_TRUE(manager_->windowControllers().empty());
}

TEST_F(PageWindows, APageWindowTakesItsSizeAlphaDecorationsAndPlaceAndFadesInOverThreeTenthsOfASecond)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    auto& data = others_[0]->settings->windowData;
    data.appearance.frame = {};
    data.appearance.frame.width = 800;
    data.appearance.frame.height = 600;
    data.appearance.frame.alignment = Alignment::topLeading;
    data.appearance.frame.offsetX = 40;
    data.appearance.frame.offsetY = 16;
    data.appearance.alpha = 0.5;
    data.appearance.style = {Style::borderless};
    manager_->showPage(others_[0]);
    const auto shown = controller(others_[0]);
    ASSERT_TRUE(shown && shown->window());
    auto& window = *shown->window();
    EXPECT_EQ(window.size(), (Size{800, 600}));
    EXPECT_NEAR(window.alpha(), 0.5, 0.01); // the toolkit keeps 8 bits
    EXPECT_DOUBLE_EQ(window.contentOpacity(), 0);
    auto* gtkWindow = GTK_WINDOW(window.nativeWindow());
    EXPECT_FALSE(gtk_window_get_decorated(gtkWindow));
    EXPECT_FALSE(gtk_window_get_resizable(gtkWindow));
    // Top-leading on the 1920 x 1080 screen, 40 right and 16 + 24 down.
    EXPECT_EQ(shown->placement(), (Point{40, 40}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return window.positionOnScreen().has_value(); }));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return window.positionOnScreen() == Point{40, 40}; }));

    testsupport::ui::advanceClock(window.viewHost(), std::chrono::milliseconds(150));
    EXPECT_GT(window.contentOpacity(), 0.3);
    EXPECT_LT(window.contentOpacity(), 0.7);
    testsupport::ui::advanceClock(window.viewHost(), std::chrono::milliseconds(150));
    EXPECT_DOUBLE_EQ(window.contentOpacity(), 1);
    EXPECT_NEAR(window.alpha(), 0.5, 0.01); // the toolkit keeps 8 bits

    // Titled, closable and resizable give a window the user can resize within the description's
    // limits, but never a title bar a shopper sees.
    auto& decorated = others_[1]->settings->windowData.appearance;
    decorated.style = {Style::titled, Style::closable, Style::resizable, Style::fullSizeContentView};
    manager_->showPage(others_[1]);
    ASSERT_TRUE(isOpen(others_[1]));
    auto* second = GTK_WINDOW(controller(others_[1])->window()->nativeWindow());
    EXPECT_FALSE(gtk_window_get_decorated(second));
    EXPECT_TRUE(gtk_window_get_deletable(second));
    EXPECT_TRUE(gtk_window_get_resizable(second));
    EXPECT_EQ(controller(others_[1])->styleMask(), 0x8000u | 1 | 2 | 8);
    EXPECT_EQ(manager_->windowWillResize({100, 5000}, {400, 300}), (Size{200, 1000}));
    EXPECT_EQ(WindowManager::fullScreenPresentationOptions(0xffff), 0u);
}

// The program's one placement: the window host aligns the page window on the 1920 x 1080 screen
// (leading and trailing after the package's locale), then the description's offsets move it right
// (left in right-to-left) and down, with the menu bar's 24 points.
TEST_F(PageWindows, APageWindowIsAlignedByItsHostAfterThePackagesLocaleThenMovedByItsOffsets)
{
    struct Case {
        Alignment alignment;
        const char* locale;
        double offsetX, offsetY;
        Point topLeft;
    };
    const std::vector<Case> table{
        {Alignment::topLeading, "en_US", 40, 16, {40, 40}},
        {Alignment::topLeading, "ar_SA", 40, 16, {1080, 40}},
        {Alignment::topTrailing, "ar_SA", 40, 16, {-40, 40}},
        // 100 points above the vertical centre, then the menu bar: 1080 - (240 + 100 - 24) - 600.
        {Alignment::center, "en_US", 0, 0, {560, 164}},
        {Alignment::none, "ar_SA", 0, 0, {560, 164}},
        {Alignment::bottomTrailing, "en_US", -20, 0, {1100, 504}},
    };
    const auto& package = document_->package();
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "alignment " << static_cast<int>(c.alignment) << " in " << c.locale);
        manager_->closeAllWindows();
        package->setCurrentLocale(c.locale);
        auto& frame = others_[0]->settings->windowData.appearance.frame;
        frame = {};
        frame.width = 800;
        frame.height = 600;
        frame.alignment = c.alignment;
        frame.offsetX = c.offsetX;
        frame.offsetY = c.offsetY;
        manager_->showPage(others_[0]);
        const auto shown = controller(others_[0]);
        ASSERT_TRUE(shown && shown->window());
        EXPECT_EQ(shown->placement(), c.topLeft);
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return shown->window()->positionOnScreen() == c.topLeft; }))
            << shown->window()->positionOnScreen().value_or(Point{-1, -1}).x << ", "
            << shown->window()->positionOnScreen().value_or(Point{-1, -1}).y;
    }
}

TEST_F(PageWindows, TheScreenSaverClosesAllWindowsTwoSecondsLaterAndReopensTheLandingWindowHalfASecondAfter)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    manager_->showPage(landing_);
    manager_->showPage(others_[0]);
    // A host of its own moves the clock: the windows' hosts go with their windows.
    platform::ui::ViewHost host(platform::ui::View(), {10, 10});
    center_.post(std::string(WindowManagerNotificationName::screenSaverDidShow));

    testsupport::ui::advanceClock(host, std::chrono::milliseconds(1900));
    EXPECT_EQ(manager_->windowControllers().size(), 2u);
    testsupport::ui::advanceClock(host, std::chrono::milliseconds(150));
    EXPECT_TRUE(manager_->windowControllers().empty());

    testsupport::ui::advanceClock(host, std::chrono::milliseconds(400));
    EXPECT_TRUE(manager_->windowControllers().empty());
    testsupport::ui::advanceClock(host, std::chrono::milliseconds(150));
    ASSERT_EQ(manager_->windowControllers().size(), 1u);
    EXPECT_TRUE(isOpen(landing_));
}

// A page window that opens while the screensaver or the blackout shows (the landing window after
// the screensaver has shown) has the covering windows raised over it when it is mapped, before it
// draws; at other times nothing is raised.
TEST_F(PageWindows, APageWindowOpenedUnderTheScreenSaverHasTheCoveringWindowsRaisedOverIt)
{
    struct Case {
        bool covered;
        int raised;
    };
    for (const auto& test : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(test.covered);
        manager_->closeAllWindows();
        coveringWindowsRaised_ = 0;
        screenSaverOrBlackout_ = test.covered;
        int framesWhenRaised = -1;
        raiseCovering_ = [&] { framesWhenRaised = static_cast<int>(controller(landing_)->window()->framesDrawn()); };
        manager_->showPage(landing_);
        ASSERT_TRUE(isOpen(landing_));
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return controller(landing_)->window()->framesDrawn() > 0; }));
        testsupport::drainMainLoop();
        EXPECT_EQ(coveringWindowsRaised_, test.raised);
        if (test.covered)
            EXPECT_EQ(framesWhenRaised, 0) << "raised only after the window drew";
        // A window already open is not shown again: nothing more is raised.
        manager_->showPage(landing_);
        EXPECT_EQ(coveringWindowsRaised_, test.raised);
    }
    raiseCovering_ = nullptr;
    screenSaverOrBlackout_ = false;
}

// The landing window reopened while the screensaver shows opens beneath it: watched from a
// connection of the test's own, the X server never draws the page window in front of the
// screensaver's window, from its mapping through its first frames and its fade, and the
// screensaver's window lies above it at the end.
TEST_F(PageWindows, NoFrameOfAPageWindowOpenedUnderTheScreenSaverShowsInFrontOfIt)
{
    platform::DistributedNotificationCenter distributed;
    ScreenSaverWindowController::Collaborators saver;
    saver.displays = displays_;
    saver.distributedCenter = &distributed;
    const auto cover = ScreenSaverWindowController::make(1, saver);
    ASSERT_TRUE(cover);
    cover->showWindow();
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(cover->window()));
    screenSaverOrBlackout_ = true;
    raiseCovering_ = [&] { cover->raiseWindow(); };

    shelltests::ScreenStackingWatch watch;
    ASSERT_TRUE(watch.ready());
    manager_->showPage(landing_);
    const auto shown = controller(landing_);
    ASSERT_TRUE(shown && shown->window());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return shown->window()->framesDrawn() > 0; }));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*shown->window()));
    const auto findings = watch.replay(*shown->window(), cover->window());
    EXPECT_TRUE(findings.upperMapped);
    EXPECT_EQ(findings.drawingsInFront, std::vector<std::string>{});
    EXPECT_TRUE(findings.lowerOnTopAtEnd);

    raiseCovering_ = nullptr;
    screenSaverOrBlackout_ = false;
    cover->closeWindow();
}

// Where the program cannot raise its windows (a Wayland compositor stacks them itself), a page window
// is not opened under the screensaver or the blackout, where it would come over them: the page
// waits, and opens when the screensaver ends into something else than the blackout, once.
TEST_F(PageWindows, WhereWindowsCannotBeRaisedAPageWaitsUntilTheScreenSaverEnds)
{
    canRaiseWindows_ = false;
    const std::string didHide(WindowManagerNotificationName::screenSaverDidHide);
    struct Case {
        const char* what;
        // Shown again directly once the cover has gone (the landing content), before the notice.
        bool shownAgain;
    };
    for (const auto& test : {Case{"opened by the notice", false}, Case{"shown again first", true}}) {
        SCOPED_TRACE(test.what);
        manager_->closeAllWindows();
        coveringWindowsRaised_ = 0;
        screenSaverOrBlackout_ = true;
        manager_->showPage(landing_);
        EXPECT_TRUE(manager_->windowControllers().empty());
        // The screensaver gives way to the blackout: the page waits on.
        center_.post(didHide);
        EXPECT_TRUE(manager_->windowControllers().empty());

        screenSaverOrBlackout_ = false;
        if (test.shownAgain)
            manager_->showPage(landing_);
        center_.post(didHide);
        ASSERT_EQ(manager_->windowControllers().size(), 1u);
        EXPECT_TRUE(isOpen(landing_));
        EXPECT_EQ(coveringWindowsRaised_, 0);
        // Nothing waits any more: a later notice opens nothing again.
        manager_->closeAllWindows();
        center_.post(didHide);
        EXPECT_TRUE(manager_->windowControllers().empty());
    }
    canRaiseWindows_ = true;
}

// The window manager hears of its page windows being minimised and restored (as the windowing
// system tells it) and records them.
TEST_F(PageWindows, MinimisingAndRestoringAPageWindowAreRecorded)
{
    manager_->showPage(others_[0]);
    const auto shown = controller(others_[0]);
    ASSERT_TRUE(shown && shown->window());
    auto& window = *shown->window();
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(window));
    events_.clear();

    ASSERT_TRUE(testsupport::gtk::minimizeAsWindowManager(window));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return window.isMinimized(); }));
    EXPECT_EQ(events_, std::vector<std::string>{"window-minimized"});

    ASSERT_TRUE(testsupport::gtk::restoreAsWindowManager(window));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !window.isMinimized(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"window-minimized", "window-zoomed"}));
    EXPECT_TRUE(shown->window());
}
