// The program's display layer built as one over a lifecycle launched with a home of its own: the
// content controller opens the example package into the root view controller and a real page
// window, the screensavers open and close through the content controller and end on input in a
// page window, and the store-status manager, the web bridge side and the push manager reach the
// same controllers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/folders/tests/TestHome.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/tests/QuietCollaborators.h"
#include "app/ports/BasePushManager.h"
#include "app/preview/BuilderPackageLoader.h"
#include "app/program/ApplicationAssembly.h"
#include "app/shell/ContentController.h"
#include "app/shell/DocumentView.h"
#include "app/shell/IdleDeviceManager.h"
#include "app/shell/OverlayView.h"
#include "app/shell/RootContentDisplay.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScovelWindowController.h"
#include "app/shell/ScreenSaverDisplays.h"
#include "app/shell/ScreenSaverWindowController.h"
#include "app/shell/WindowManager.h"
#include "app/signkit/SignKitManager.h"
#include "app/store/StoreStatusManager.h"
#include "app/updates/LegacyPushManager.h"
#include "app/videos/VideoManager.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/gtk/WindowHost.h"
#include "platform/secrets/SecretStore.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ScriptedIdleTimeSource.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/location/ScriptedLocationProvider.h"

using namespace vitrane::app;
namespace fs = std::filesystem;

namespace {

class Assembly : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        home_.clear();
        // The installed package, where the content controller's refresh finds it.
        const auto packages = vitraneURL(AppFolder::packages, false);
        fs::create_directories(packages);
        fs::copy(VITRANE_EXAMPLE_PACKAGE, packages / "Example.qvpkg", fs::copy_options::recursive);

        ApplicationAssembly::Options options;
        // Prices are never asked for: no server exists here.
        Document::Collaborators documents;
        documents.loadPricing
            = [](LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&, Document::PricingCompletion) {};
        options.documentCollaborators = documents;
        options.logWindowEvent = [](const AnalyticsAppEvent&) {};
        options.idleTimeSource = idleSource_;
        assembly_ = std::make_unique<ApplicationAssembly>(std::move(options));

        auto collaborators = vitrane::app::quietCollaborators(standard_, group_, home_.home());
        collaborators.packagesFolder = [] { return vitraneURL(AppFolder::packages, false); };
        collaborators.locationProvider = std::make_shared<testsupport::ScriptedLocationProvider>();
        collaborators.makeConfiguration = [this](std::function<void(EnvironmentType)> setEnvironment) {
            Configuration::Settings settings;
            settings.packagesFolder = vitraneURL(AppFolder::packages, false);
            settings.defaults = standard_;
            settings.profileCheck = [] { return Configuration::Profiles{}; };
            settings.setEnvironment = std::move(setEnvironment);
            return std::make_shared<Configuration>(std::move(settings));
        };
        lifecycle_ = assembly_->launch(std::move(collaborators));
        // The start-up sequences are not what is tested here.
        lifecycle_->cancelAllSequences();
    }

    void TearDown() override
    {
        if (lifecycle_)
            lifecycle_->cancelAllSequences();
        if (assembly_)
            assembly_->tearDown();
        testsupport::drainMainLoop();
        lifecycle_.reset();
        assembly_.reset();
        testsupport::drainMainLoop();
    }

    // The installed package opened by the content controller's refresh.
    std::shared_ptr<Document> refresh()
    {
        bool done = false;
        assembly_->contentController()->refreshViews([&] { done = true; });
        // About 12 s on a quiet machine in the sanitized build; more than 60 s with the machine
        // three times oversubscribed.
        if (!testsupport::runMainLoopUntil([&] { return done; }, std::chrono::seconds(180)))
            return nullptr;
        return assembly_->rootViewController()->currentDocument();
    }

    platform::gtk::WindowHost* pageWindow() const
    {
        const auto& windows = assembly_->windowManager()->windowControllers();
        return windows.size() == 1 ? windows.begin()->second->window() : nullptr;
    }

    const appfolderstests::TestHome& home_ = appfolderstests::TestHome::shared();
    // Time stands still: no idle check or content check fires on its own.
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    // The shopper's input, as the idle device manager reads it: idle for as long as the clock moves.
    std::shared_ptr<testsupport::ScriptedIdleTimeSource> idleSource_
        = std::make_shared<testsupport::ScriptedIdleTimeSource>();
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", home_.home() / "defaults");
    std::shared_ptr<platform::UserDefaults> group_
        = std::make_shared<platform::UserDefaults>(std::string(applicationGroupIdentifier), home_.home() / "defaults");
    std::unique_ptr<ApplicationAssembly> assembly_;
    std::shared_ptr<Lifecycle> lifecycle_;
};

} // namespace

TEST_F(Assembly, TheLifecycleHoldsTheLayersControllersBoundToOneAnother)
{
    EXPECT_EQ(lifecycle_->rootViewController(), assembly_->rootViewController());
    EXPECT_EQ(lifecycle_->contentController(), assembly_->contentController());
    EXPECT_EQ(lifecycle_->signKitManager(), assembly_->signKitManager());
    ASSERT_TRUE(assembly_->storeStatusManager());
    EXPECT_EQ(lifecycle_->storeStatusManager(), assembly_->storeStatusManager());
    EXPECT_EQ(assembly_->rootViewController()->windowManager(), assembly_->windowManager());
    EXPECT_EQ(assembly_->windowManager()->lifecycle(), lifecycle_);
    EXPECT_EQ(assembly_->windowManager()->rootViewController(), assembly_->rootViewController());
    EXPECT_EQ(assembly_->contentController()->configuration(), lifecycle_->configuration());

    // The store-status manager's idle detector is the layer's idle device manager over the X
    // server's idle time, and the lifecycle reaches it.
    auto* idle = assembly_->idleDeviceManager();
    ASSERT_TRUE(idle);
    ASSERT_TRUE(assembly_->storeStatusManager()->idleDetector());
    EXPECT_EQ(lifecycle_->storeStatusManager()->idleDeviceManager(), assembly_->storeStatusManager()->idleDetector());
    assembly_->storeStatusManager()->idleDetector()->setIdleTimeout(42);
    EXPECT_DOUBLE_EQ(idle->idleTimeout(), 42);
    EXPECT_TRUE(idle->systemIdleTime().has_value());

    // A content reset gives the lifecycle a new package archive reader first, with no error.
    EXPECT_NO_THROW(lifecycle_->replacePackageArchiveReader());

    // Either kind of store gets a push manager of its own: the legacy one when the daemon keeps no
    // data of the store.
    EXPECT_TRUE(std::dynamic_pointer_cast<LegacyPushManager>(ApplicationAssembly::makePushManager(*lifecycle_, false)));
    const auto sarvo = ApplicationAssembly::makePushManager(*lifecycle_, true);
    EXPECT_TRUE(sarvo && !std::dynamic_pointer_cast<LegacyPushManager>(sarvo));
    // The builder's packages open through the assembly's loader, the attract loops through the
    // real video managers.
    EXPECT_TRUE(std::dynamic_pointer_cast<BuilderPackageLoader>(lifecycle_->builderPackageLoader()));
}

TEST_F(Assembly, TheContentControllerOpensThePackageIntoTheRootViewAndARealPageWindow)
{
    const auto document = refresh();
    ASSERT_TRUE(document);
    const auto& root = assembly_->rootViewController();
    EXPECT_EQ(document->fileURL(), vitraneURL(AppFolder::packages, false) / "Example.qvpkg");
    EXPECT_EQ(root->currentPackage(), document->package());
    EXPECT_EQ(assembly_->windowManager()->document(), document);
    ASSERT_TRUE(root->displayModel());
    EXPECT_EQ(assembly_->display()->documentViewControllerDocument(), document);
    EXPECT_FALSE(lifecycle_->mode().isFreshLaunch());

    // The landing page shows in a window of its own, drawn on the display.
    const auto landing = document->package()->page(document->package()->settings()->landingPage());
    ASSERT_EQ(assembly_->windowManager()->windowControllers().size(), 1u);
    EXPECT_EQ(assembly_->windowManager()->windowControllers().begin()->second->page(), landing);
    auto* window = pageWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    // The web bridge side sees the same document and document view.
    SignKitDisplay& signKitScreen = *assembly_->display();
    EXPECT_EQ(signKitScreen.currentDocument(), root->currentDocument());
    EXPECT_EQ(signKitScreen.documentViewDisplayModel(), root->documentViewController()->displayModel());
    // The push manager's current package is the root view controller's.
    EXPECT_EQ(lifecycle_->rootViewController()->currentPackage(), document->package());

    // The store-status manager follows the current document: the package's application time-out
    // becomes the idle device manager's.
    const auto& status = *assembly_->storeStatusManager();
    EXPECT_EQ(status.packageApplicationTimeout, document->package()->settings()->applicationTimeout());
    EXPECT_DOUBLE_EQ(assembly_->idleDeviceManager()->idleTimeout(), status.currentTimeoutInterval);

    // The window manager asks the content controller's state: in blackout the closed landing
    // window stays closed; the landing content shows it again.
    auto& controller = *assembly_->contentController();
    controller.setDisplayState(DisplayState::blackout());
    const auto& windows = assembly_->windowManager()->windowControllers();
    assembly_->windowManager()->closeWindow(windows.begin()->first);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return windows.empty(); }, std::chrono::seconds(10)));
    testsupport::drainMainLoop();
    EXPECT_TRUE(windows.empty());
    controller.setDisplayState(DisplayState::landingContent());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.begin()->second->page(), landing);
}

TEST_F(Assembly, ScreenSaversOpenAndCloseThroughTheContentControllerAndEndOnInputInAnotherWindow)
{
    ASSERT_TRUE(refresh());
    auto& controller = *assembly_->contentController();
    const auto& displays = *assembly_->screenSaverDisplays();
    const auto shown = [&] {
        std::vector<std::shared_ptr<ScreenSaverWindowController>> savers;
        for (const auto& [id, saver] : displays.screensavers())
            savers.push_back(saver);
        return savers;
    };

    // The screensaver state covers the display with a real screensaver window; the return from
    // idleness closes it.
    controller.setDisplayState(DisplayState::screenSaver());
    auto savers = shown();
    ASSERT_FALSE(savers.empty());
    for (const auto& saver : savers) {
        EXPECT_TRUE(saver->window().isOpen());
        EXPECT_TRUE(saver->isMonitoring());
    }
    EXPECT_TRUE(testsupport::gtk::waitUntilDrawn(savers.front()->window()));
    controller.returnFromIdle();
    EXPECT_TRUE(controller.isDisplaying(DisplayState::Case::landingContent));
    EXPECT_TRUE(displays.screensavers().empty());
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return std::ranges::none_of(savers, [](const auto& saver) { return saver->window().isOpen(); }); },
        std::chrono::seconds(10)));

    // A key press in another of the program's windows (it has the focus; the screensaver sees
    // nothing of it) ends the screensaver: every window reports the program's input.
    controller.setDisplayState(DisplayState::screenSaver());
    savers = shown();
    ASSERT_FALSE(savers.empty());
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(savers.front()->window()));
    platform::gtk::WindowOptions options;
    options.size = platform::ui::Size{200, 200};
    auto other = platform::gtk::WindowHost::create(platform::ui::View(platform::ui::Color::white()), options);
    ASSERT_TRUE(other);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*other));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*other));
    EXPECT_TRUE(savers.front()->isMonitoring());
    testsupport::gtk::pressKey(*other, 0x61);
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return std::ranges::none_of(savers, [](const auto& saver) { return saver->isMonitoring(); }); },
        std::chrono::seconds(10)));
    for (const auto& saver : savers)
        EXPECT_FALSE(saver->window().isOpen());
    other->close();
}

// The store's dark screen stays over a screensaver that starts after it: the idle screensaver
// may come just after closing time, and its window opens above the others.
TEST_F(Assembly, TheBlackoutCoverStaysOverAScreenSaverThatStartsAfterIt)
{
    ASSERT_TRUE(refresh());
    auto& controller = *assembly_->contentController();
    assembly_->rootViewController()->beginBlackoutMode();
    const auto overlay = assembly_->rootViewController()->overlayView();
    ASSERT_TRUE(overlay && overlay->window());
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*overlay->window()));
    controller.setDisplayState(DisplayState::screenSaver());
    const auto& savers = assembly_->screenSaverDisplays()->screensavers();
    ASSERT_FALSE(savers.empty());
    const auto saver = savers.begin()->second;
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(saver->window()));
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return testsupport::gtk::stackedAbove(*overlay->window(), saver->window()); }, std::chrono::seconds(10)))
        << "the screensaver opened over the store's dark screen";
    assembly_->rootViewController()->beginNormalMode();
    controller.setDisplayState(DisplayState::landingContent());
}

// A store that closes shows its dark screen over everything: when a page window reopens beneath
// the covering windows while the screensaver shows and the blackout has begun, the blackout's
// cover is raised last, over the screensaver.
TEST_F(Assembly, TheBlackoutCoverStaysOverTheScreenSaverWhenAPageWindowOpensBeneathThem)
{
    ASSERT_TRUE(refresh());
    auto& controller = *assembly_->contentController();
    controller.setDisplayState(DisplayState::screenSaver());
    const auto& savers = assembly_->screenSaverDisplays()->screensavers();
    ASSERT_FALSE(savers.empty());
    const auto saver = savers.begin()->second;
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(saver->window()));
    assembly_->rootViewController()->beginBlackoutMode();
    controller.setDisplayState(DisplayState::blackout());
    const auto overlay = assembly_->rootViewController()->overlayView();
    ASSERT_TRUE(overlay && overlay->window());
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*overlay->window()));
    // The screensaver raised over the cover, as it is over a page window that opens under it.
    saver->raiseWindow();
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return testsupport::gtk::stackedAbove(saver->window(), *overlay->window()); }, std::chrono::seconds(10)));
    assembly_->windowManager()->pageWindowMapped();
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return testsupport::gtk::stackedAbove(*overlay->window(), saver->window()); }, std::chrono::seconds(10)))
        << "the screensaver stays over the store's dark screen";
    assembly_->rootViewController()->beginNormalMode();
    controller.setDisplayState(DisplayState::landingContent());
}

namespace {

// How many descriptors and threads the process holds now. Counted apart: the web engine hands
// each page's picture over in shared memory ("WebKitSharedMemory"), one shown and at most one on
// its way, and holds none while the page is not drawn. Left out: the web engine's allocator opens
// the process's memory figures (/proc/PID/statm) at its first reading of them, whenever that
// comes, and keeps them open for the process's life.
constexpr std::string_view webPicture = "/memfd:WebKitSharedMemory";

std::size_t openDescriptors(bool webPictures = false)
{
    const auto statm = "/proc/" + std::to_string(getpid()) + "/statm";
    std::error_code error;
    return static_cast<std::size_t>(
        std::count_if(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator(), [&](const auto& fd) {
            const auto target = fs::read_symlink(fd.path(), error).string();
            return webPictures == (target.rfind(webPicture, 0) == 0) && target != statm;
        }));
}

std::size_t runningThreads()
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// What the process holds, by kind: each descriptor by what it opens, each thread by its name,
// numbers in either written as # (a socket's inode, a pipeline's count, a log's time).
std::multiset<std::string> holdings()
{
    const auto kind = [](std::string text) {
        std::string written;
        for (const char c : text) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                written += c;
            else if (written.empty() || written.back() != '#')
                written += '#';
        }
        return written;
    };
    std::multiset<std::string> held;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", error))
        held.insert("descriptor " + kind(fs::read_symlink(fd.path(), error).string()));
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        held.insert("thread " + kind(name));
    }
    return held;
}

// What `now` holds that `before` did not, a line each.
std::string gained(const std::multiset<std::string>& before, const std::multiset<std::string>& now)
{
    std::vector<std::string> more;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(more));
    std::string lines;
    for (const auto& line : more)
        lines += "\n  " + line;
    return lines.empty() ? " nothing by kind" : lines;
}

} // namespace

// The unit idles in a store for weeks: spell after spell the screensaver plays the installed clip
// for several time-outs (the idle handler firing again at each), and a shopper brings the landing
// page back: by a tap on the screensaver, or by input the idle check sees first, so that the
// owner's close alone ends the screensaver. After 20 spells the process holds no more descriptors
// and threads than after the first few: each spell's video pipeline, its buffer pools and its last
// picture go with its screensaver.
TEST_F(Assembly, TwentyLongScreensaverSpellsLeaveTheDescriptorsAndThreadsWhereTheyWere)
{
    ASSERT_TRUE(refresh());
    const auto videos = VideoManager::typeFolder(vitraneURL(AppFolder::videos, false), ZMMItem::ZMMType::current);
    fs::create_directories(videos);
    fs::copy(fs::path(VITRANE_EXAMPLE_PACKAGE).parent_path() / "AttractLoop", videos, fs::copy_options::recursive);
    auto* idle = assembly_->idleDeviceManager();
    ASSERT_TRUE(idle);
    const auto timeout
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(idle->idleTimeout()));
    ASSERT_GT(timeout, std::chrono::nanoseconds(0));
    auto& controller = *assembly_->contentController();
    const auto& displays = *assembly_->screenSaverDisplays();
    // Time moves in steps, each followed by what it set going and a moment of playing.
    const auto pass = [&](std::chrono::nanoseconds step) {
        clock_.advance(step);
        testsupport::drainMainLoop();
        testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(150));
    };
    constexpr int timeOutsPerSpell = 4;
    std::size_t descriptors = 0, threads = 0;
    std::multiset<std::string> held, previous;
    std::string steps;
    // The first spells start what lives for the process (the media framework's clock and
    // registry, the toolkit's workers, the network session's thread and wake-up pipe at the
    // first request, which one of them makes): the counts are taken after them, and twenty spells
    // follow.
    constexpr int startingSpells = 4;
    for (int spell = 0; spell < startingSpells + 20; ++spell) {
        pass(timeout);
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return controller.isDisplaying(DisplayState::Case::screenSaver); }, std::chrono::seconds(30)))
            << "spell " << spell;
        ASSERT_FALSE(displays.screensavers().empty());
        std::weak_ptr<ScreenSaverWindowController> saver = displays.screensavers().begin()->second;
        ASSERT_TRUE(saver.lock()->player()) << "the clip is not installed";
        // The clip plays; the idle handler fires again at each time-out; the landing window closes
        // and opens again beneath.
        for (int again = 1; again < timeOutsPerSpell; ++again) {
            for (int quarter = 0; quarter < 4; ++quarter)
                pass(timeout / 4);
            EXPECT_TRUE(controller.isDisplaying(DisplayState::Case::screenSaver));
        }
        // Every other shopper taps the screensaver, whose window sees the tap before the idle
        // check does; the others are seen by the idle check first.
        if (spell % 2 == 1) {
            testsupport::gtk::click(saver.lock()->window(), {200, 200});
            ASSERT_TRUE(
                testsupport::runMainLoopUntil([&] { return !saver.lock()->isMonitoring(); }, std::chrono::seconds(10)))
                << "spell " << spell;
        }
        idleSource_->input();
        pass(std::chrono::seconds(1));
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return controller.isDisplaying(DisplayState::Case::landingContent); }, std::chrono::seconds(30)))
            << "spell " << spell;
        EXPECT_TRUE(displays.screensavers().empty());
        // Streaming threads end a moment after their pipeline.
        for (int settle = 0; settle < 10; ++settle)
            pass(std::chrono::milliseconds(500));
        if (spell + 1 == startingSpells) {
            descriptors = openDescriptors();
            threads = runningThreads();
            held = previous = holdings();
        } else if (auto now = holdings(); spell >= startingSpells && now != previous) {
            // Where each step came, for the failure's message.
            steps += "\nafter spell " + std::to_string(spell) + ":" + gained(previous, now);
            previous = std::move(now);
        }
    }
    // Threads end, and what other threads hold a moment is let go of, a moment later; a thread the
    // media framework's pool keeps after its pipeline has gone (a clip's duration is read by a
    // pipeline of its own) ends after 15 s unused.
    testsupport::runMainLoopUntil(
        [&] { return runningThreads() <= threads && openDescriptors() <= descriptors; }, std::chrono::seconds(30));
    // The landing page's one web view.
    EXPECT_LE(openDescriptors(true), 2u);
    EXPECT_LE(openDescriptors(), descriptors)
        << "held more than after the first spells:" << gained(held, holdings()) << steps;
    EXPECT_LE(runningThreads(), threads) << "held more than after the first spells:" << gained(held, holdings()) << steps;
}
