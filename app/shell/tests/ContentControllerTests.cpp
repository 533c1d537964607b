// The content controller over real package folders (copies of the example package) and real
// documents, with a recording display in place of the root view controller, the window manager
// and the screensaver windows: display states, the countdown handshake, sessions, the page name,
// the content-size reset and the package swap with its rollback.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/document/SelectedPageFile.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/ports/BasePushManager.h"
#include "app/session/Session.h"
#include "app/session/UserEventsSession.h"
#include "app/shell/ContentController.h"
#include "app/shell/ContentControllerPorts.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/PackageFolderOperations.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "content/pages/Page.h"
#include "content/timers/ResetCountdownView.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/secrets/SecretStore.h"
#include "platform/time/Clock.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::app;
namespace fs = std::filesystem;
namespace ui = vitrane::ui;
using Level = foundation::logging::Level;

namespace {

// The root view controller, window manager and screensaver windows as the controller drives them:
// every call recorded; documents really opened from their folders.
struct RecordingDisplay final : ContentControllerDisplay {
    std::vector<std::string> calls;
    std::shared_ptr<Document> document;
    std::shared_ptr<Document> viewControllerDocument;
    std::shared_ptr<DocumentViewDisplayModel> model;
    std::vector<foundation::Promise<std::monostate>> resets;
    std::vector<std::shared_ptr<Document>> closed;

    std::shared_ptr<Document> currentDocument() override { return document; }
    std::shared_ptr<Document> documentViewControllerDocument() override { return viewControllerDocument; }
    std::shared_ptr<DocumentViewDisplayModel> displayModel() override { return model; }
    void clearDocumentViewController() override
    {
        calls.push_back("clearDocumentViewController");
        viewControllerDocument.reset();
    }
    void removeDocumentViewControllers() override { calls.push_back("removeDocumentViewControllers"); }
    void clearCurrentDocument() override
    {
        calls.push_back("clearCurrentDocument");
        if (document)
            closed.push_back(document);
        document.reset();
    }
    void closeDocument(const std::shared_ptr<Document>& closing) override
    {
        calls.push_back("closeDocument " + closing->fileURL().filename().string());
        closing->close();
        closed.push_back(closing);
        if (document == closing)
            document.reset();
        if (viewControllerDocument == closing)
            viewControllerDocument.reset();
    }
    foundation::Future<std::monostate> openDocument(
        const fs::path& url, std::optional<foundation::UUID> waitingForClosureOfPackage) override
    {
        calls.push_back("openDocument " + url.parent_path().filename().string() + "/" + url.filename().string()
            + (waitingForClosureOfPackage ? " waiting" : ""));
        const vitrane::core::PackageArchiveReader reader;
        return Document::open(reader, url, {}).map([this](const Document::Opened& opened) {
            document = opened;
            viewControllerDocument = opened;
            return std::monostate{};
        });
    }
    foundation::Future<std::monostate> resetContent() override
    {
        calls.push_back("resetContent");
        resets.emplace_back();
        return resets.back().future();
    }
    void showPage(const std::shared_ptr<vitrane::core::Page>& page) override
    {
        calls.push_back("showPage " + page->identifier().uuidString());
    }
    void showScreenSavers() override { calls.push_back("showScreenSavers"); }
    void closeScreenSavers() override { calls.push_back("closeScreenSavers"); }

    std::size_t count(const std::string& call) const { return std::ranges::count(calls, call); }
    void closeAll()
    {
        if (document)
            document->close();
        document.reset();
        viewControllerDocument.reset();
        model.reset();
    }
};

struct RecordingPushManager final : BasePushManager {
    std::vector<bool> finished;
    void verifyContentStatus() override { }
    void sendPushToken() override { }
    void packageFlipDidFinish(bool swapped) override { finished.push_back(swapped); }
};

struct AnalyticsRecord {
    std::string type;
    std::string name;
    AnalyticsEvents::Values values;
};

struct RecordingAnalytics final : AnalyticsEvents {
    std::vector<AnalyticsRecord> records;
    void logEvent(const std::string& type, const std::string& name, const Values& values) override
    {
        records.push_back({type, name, values});
    }
    std::size_t count(const std::string& name) const
    {
        return std::ranges::count_if(records, [&](const auto& record) { return record.name == name; });
    }
};

// Injects failing renames (from a folder name to a folder name) into the real operations.
struct FailingOperations final : PackageFolderOperations {
    std::vector<std::pair<std::string, std::string>> failingMoves;
    std::error_code move(const fs::path& from, const fs::path& to) override
    {
        if (std::ranges::count(failingMoves, std::pair(from.filename().string(), to.filename().string())))
            return std::make_error_code(std::errc::permission_denied);
        return PackageFolderOperations::move(from, to);
    }
};

std::string refusedText()
{
    return std::make_error_code(std::errc::permission_denied).message();
}

// Counts the notifications of one name posted on the default centre while it lives.
class NotificationCount {
public:
    explicit NotificationCount(std::string_view name)
        : token_(platform::NotificationCenter::defaultCenter().observe(
            std::string(name), {}, std::nullopt, [this](const platform::Notification&) { ++count_; }))
    {
    }
    int count() const { return count_; }

private:
    int count_ = 0;
    platform::AnyCancellable token_;
};

void copyPackage(const fs::path& folder, const std::string& name)
{
    fs::create_directories(folder);
    fs::copy(VITRANE_EXAMPLE_PACKAGE, folder / name, fs::copy_options::recursive);
}

bool waitFor(const foundation::Future<std::monostate>& future)
{
    return testsupport::runMainLoopUntil([&] { return future.isCompleted(); }, std::chrono::seconds(60));
}

class ContentControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnalyticsEvents::setShared(analytics_);
        Session::Collaborators sessionCollaborators;
        sessionCollaborators.packagesFolder = [this] { return folderOf(AppFolder::packages); };
        sessionCollaborators.legacySecretStore = platform::SecretStore::makeFileStore(temp_.path() / "legacy");
        session_ = std::make_shared<Session>(nullptr, defaults_, nullptr, std::move(sessionCollaborators));
        testsupport::drainMainLoop();

        ContentController::Collaborators collaborators;
        collaborators.display = display_;
        collaborators.lifecycle = lifecycle_;
        collaborators.session = session_;
        collaborators.pushManager = [this] { return push_; };
        collaborators.folderURL = [this](AppFolder kind) { return folderOf(kind); };
        collaborators.fileOperations = operations_;
        collaborators.replacePackageArchiveReader
            = [this] { display_->calls.push_back("replacePackageArchiveReader"); };
        controller_ = ContentController::make(std::move(collaborators));
        events_ = testsupport::SystemEventRecorder::install();
    }
    void TearDown() override
    {
        display_->closeAll();
        controller_.reset();
        testsupport::drainMainLoop();
        AnalyticsEvents::setShared(nullptr);
    }

    fs::path folderOf(AppFolder kind) const { return temp_.path() / "data" / std::string(subPath(kind)); }

    // The installed example package, opened as the current document.
    void installAndOpen()
    {
        copyPackage(folderOf(AppFolder::packages), "Example.qvpkg");
        ASSERT_TRUE(waitFor(controller_->refreshViews()));
        ASSERT_TRUE(display_->document);
        display_->calls.clear();
        events_->clear();
    }
    std::string shownPackageName() const
    {
        return display_->document ? display_->document->fileURL().filename().string() : std::string("none");
    }
    std::vector<std::string> errorEvents() const
    {
        std::vector<std::string> texts;
        for (const auto& event : events_->events())
            if (event.eventType == ui::SystemEventType::error)
                texts.push_back(event.message);
        return texts;
    }
    std::vector<std::string> debugLines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : log_.messages(Level::debug))
            if (line.find("displayState") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    testsupport::TempFolder temp_{"content-controller"};
    std::shared_ptr<platform::UserDefaults> defaults_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<RecordingAnalytics> analytics_ = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingDisplay> display_ = std::make_shared<RecordingDisplay>();
    std::shared_ptr<RecordingPushManager> push_ = std::make_shared<RecordingPushManager>();
    std::shared_ptr<FailingOperations> operations_ = std::make_shared<FailingOperations>();
    std::shared_ptr<Lifecycle> lifecycle_ = Lifecycle::make({});
    std::shared_ptr<Session> session_;
    std::shared_ptr<ContentController> controller_;
    std::shared_ptr<testsupport::SystemEventRecorder> events_;
    testsupport::LogRecorder log_;
};

} // namespace

// --- The state value.

TEST(DisplayStateTest, EqualityComparesPayloadsAndTheTextFormNamesThem)
{
    using S = DisplayState;
    const auto nested = S::resetCountdown(S::resetCountdown(S::blackout()));
    EXPECT_EQ(nested, S::resetCountdown(S::resetCountdown(S::blackout())));
    EXPECT_NE(nested, S::resetCountdown(S::resetCountdown(S::landingContent())));
    EXPECT_NE(S::resetCountdown(S::blackout()), S::blackout());
    EXPECT_EQ(S::interstitialDuringScreenSaver(5), S::interstitialDuringScreenSaver(5.0));
    EXPECT_NE(S::interstitialDuringScreenSaver(5), S::interstitialDuringScreenSaver(5.5));
    EXPECT_NE(S::landingContent(), S::interstitialContent());

    struct Row {
        S state;
        const char* text;
    };
    for (const auto& row : {Row{nested, "resetCountdown(stateAfterwards: resetCountdown(stateAfterwards: blackout))"},
             Row{S::interstitialDuringScreenSaver(5), "interstitialDuringScreenSaver(for: 5.0)"},
             Row{S::interstitialDuringScreenSaver(2.5), "interstitialDuringScreenSaver(for: 2.5)"},
             Row{S::landingContent(), "landingContent"}, Row{S::interstitialContent(), "interstitialContent"},
             Row{S::screenSaver(), "screenSaver"}, Row{S::blackout(), "blackout"}})
        EXPECT_EQ(row.state.description(), row.text);
    ASSERT_TRUE(nested.stateAfterwards());
    EXPECT_EQ(nested.stateAfterwards()->stateAfterwards()->kind(), S::Case::blackout);
    EXPECT_EQ(S::interstitialDuringScreenSaver(5).duration(), 5.0);
    EXPECT_FALSE(S::blackout().duration());
}

// --- Writing the state.

TEST_F(ContentControllerTest, StartsOnTheLandingContentAndWritingTheSameStateLogsOnlyTheWillSetLine)
{
    EXPECT_TRUE(controller_->isDisplaying(DisplayState::Case::landingContent));
    EXPECT_TRUE(display_->calls.empty());
    NotificationCount stops(vitrane::core::resetCountdownStopNotification);

    controller_->setDisplayState(DisplayState::landingContent());
    EXPECT_EQ(debugLines(), std::vector<std::string>{"willSet displayState to landingContent"});
    EXPECT_TRUE(events_->events().empty());
    EXPECT_EQ(stops.count(), 0);
    EXPECT_TRUE(display_->calls.empty());

    controller_->setDisplayState(DisplayState::blackout());
    EXPECT_EQ(debugLines(),
        (std::vector<std::string>{"willSet displayState to landingContent", "willSet displayState to blackout",
            "didSet displayState to blackout from landingContent"}));
}

TEST_F(ContentControllerTest, TheLandingContentShowsTheLandingPageAndMarksNormalMode)
{
    installAndOpen();
    controller_->setDisplayState(DisplayState::blackout());
    NotificationCount stops(vitrane::core::resetCountdownStopNotification);

    controller_->setDisplayState(DisplayState::landingContent());
    const auto landing = display_->document->package()->settings()->landingPage();
    EXPECT_EQ(display_->calls, std::vector<std::string>{"showPage " + landing.uuidString()});
    EXPECT_EQ(events_->messages(), (std::vector<std::string>{"showLandingContent", "stopCountdownResetTimer"}));
    EXPECT_EQ(stops.count(), 1);
    EXPECT_TRUE(lifecycle_->mode().isNormalMode());
    EXPECT_FALSE(lifecycle_->mode().isFreshLaunch());

    // Without a landing page nothing is shown and the flags stay.
    display_->document->package()->settings()->setLandingPage(foundation::UUID::random());
    lifecycle_->mode().administrationShown();
    controller_->setDisplayState(DisplayState::blackout());
    controller_->setDisplayState(DisplayState::landingContent());
    EXPECT_EQ(display_->calls.size(), 1u);
    EXPECT_FALSE(lifecycle_->mode().isNormalMode());
}

TEST_F(ContentControllerTest, TheInterstitialOverTheScreenSaverDoesNotLeaveIt)
{
    NotificationCount shown(LifecycleNotificationName::screenSaverDidShow);
    NotificationCount hidden(LifecycleNotificationName::screenSaverDidHide);
    const auto visitor = session_->userEventsSession;

    controller_->setDisplayState(DisplayState::screenSaver());
    EXPECT_EQ(display_->calls, std::vector<std::string>{"showScreenSavers"});
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(visitor->end);
    EXPECT_EQ(analytics_->count("session-end"), 1u);

    controller_->setDisplayState(DisplayState::interstitialDuringScreenSaver(5));
    controller_->setDisplayState(DisplayState::screenSaver());
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_EQ(session_->userEventsSession, visitor);
    EXPECT_EQ(analytics_->count("session-start"), 0u);
    // Shown again: the screensaver is shown once more, its session already ended.
    EXPECT_EQ(display_->count("showScreenSavers"), 2u);
    EXPECT_EQ(analytics_->count("session-end"), 1u);
}

TEST_F(ContentControllerTest, BlackoutLeavesTheScreenSaverWhileItsWindowsStayOpen)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    NotificationCount hidden(LifecycleNotificationName::screenSaverDidHide);
    const auto visitor = session_->userEventsSession;

    controller_->setDisplayState(DisplayState::screenSaver());
    clock.advance(std::chrono::milliseconds(95'700));
    controller_->setDisplayState(DisplayState::blackout());

    EXPECT_EQ(hidden.count(), 1);
    EXPECT_NE(session_->userEventsSession, visitor);
    EXPECT_EQ(display_->count("closeScreenSavers"), 0u);
    EXPECT_FALSE(controller_->screenSaverStartTime());
    ASSERT_GE(analytics_->records.size(), 3u);
    const auto& exit = analytics_->records.back();
    EXPECT_EQ(exit.type, "touchend");
    EXPECT_EQ(exit.name, "exit-attract-loop");
    EXPECT_EQ(exit.values, (AnalyticsEvents::Values{{"attractLoopDuration", "95"}}));
    EXPECT_EQ(analytics_->records[analytics_->records.size() - 2].name, "session-start");
    EXPECT_TRUE(std::ranges::count(log_.messages(Level::info),
        "Resetting UserEventsSession from " + visitor->id + " to " + session_->userEventsSession->id));
}

TEST_F(ContentControllerTest, ResettingTheSessionStartsANewOneAndTellsTheViews)
{
    NotificationCount resets(ui::userSessionResetNotification);
    const auto before = session_->userEventsSession;
    controller_->resetUserEventsSession();
    EXPECT_NE(session_->userEventsSession, before);
    EXPECT_FALSE(before->end);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(analytics_->records.size(), 1u);
    EXPECT_EQ(analytics_->records[0].type, "touchend");
    EXPECT_EQ(analytics_->records[0].name, "session-start");
    EXPECT_TRUE(analytics_->records[0].values.empty());
}

// --- The reset countdown.

TEST_F(ContentControllerTest, TheCountdownEndsAsItsNoticesSay)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::string completed(vitrane::core::resetCountdownCompletedNotification);
    const std::string interrupted(vitrane::core::resetCountdownInterruptedNotification);
    const std::string remaining(vitrane::core::resetCountdownRemainingTimeKey);
    struct Row {
        const char* name;
        std::string notice;
        platform::UserInfo userInfo;
        DisplayState after;
        bool observing;
        std::vector<std::string> events;
        std::vector<AnalyticsRecord> analytics;
    };
    const std::vector<Row> rows{
        {"completed", completed, {}, DisplayState::blackout(), true, {"Countdown completed"},
            {{"touchend", "visible-reset-timer-completed", {}}}},
        {"interrupted with 12", interrupted, {{remaining, std::int64_t(12)}}, DisplayState::landingContent(), false,
            {"Countdown interrupted with duration 12", "showLandingContent", "stopCountdownResetTimer"},
            {{"touchend", "visible-reset-timer-interrupted", {{"visibleResetTimerRemainingDuration", "12"}}}}},
        {"interrupted without a number", interrupted, {{remaining, std::string("12")}}, DisplayState::landingContent(),
            false, {"showLandingContent", "stopCountdownResetTimer"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        controller_->setDisplayState(DisplayState::landingContent());
        controller_->setDisplayState(DisplayState::resetCountdown(DisplayState::blackout()));
        EXPECT_TRUE(controller_->isObservingCountdown());
        EXPECT_TRUE(std::ranges::count(log_.messages(Level::info), "showResetCountdown"));
        events_->clear();
        analytics_->records.clear();

        center.post(row.notice, {}, row.userInfo);
        EXPECT_EQ(controller_->displayState(), row.after);
        EXPECT_EQ(controller_->isObservingCountdown(), row.observing);
        EXPECT_EQ(events_->messages(), row.events);
        ASSERT_EQ(analytics_->records.size(), row.analytics.size());
        for (std::size_t index = 0; index < row.analytics.size(); ++index) {
            EXPECT_EQ(analytics_->records[index].type, row.analytics[index].type);
            EXPECT_EQ(analytics_->records[index].name, row.analytics[index].name);
            EXPECT_EQ(analytics_->records[index].values, row.analytics[index].values);
        }
    }

    // Still observing in blackout: a later interruption brings the landing content back.
    controller_->setDisplayState(DisplayState::resetCountdown(DisplayState::blackout()));
    center.post(completed);
    center.post(interrupted, {}, {{remaining, 3}});
    EXPECT_EQ(controller_->displayState(), DisplayState::landingContent());

    // Completed without a countdown: both events, no change, and nobody is listening any more.
    controller_->countdownCompleted();
    EXPECT_EQ(controller_->displayState(), DisplayState::landingContent());
    EXPECT_EQ(events_->count("Countdown completed"), 2u);
    const auto before = analytics_->count("visible-reset-timer-completed");
    center.post(completed);
    EXPECT_EQ(analytics_->count("visible-reset-timer-completed"), before);
}

TEST_F(ContentControllerTest, ReadyIsAnsweredOnceWithActivate)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    NotificationCount activations(vitrane::core::resetCountdownActivateNotification);
    const std::string ready(vitrane::core::resetCountdownReadyNotification);
    center.post(ready);
    EXPECT_EQ(activations.count(), 0);

    controller_->setDisplayState(DisplayState::resetCountdown(DisplayState::blackout()));
    center.post(ready);
    center.post(ready);
    EXPECT_EQ(activations.count(), 1);
    // A following countdown is answered again, once.
    controller_->setDisplayState(DisplayState::resetCountdown(DisplayState::landingContent()));
    center.post(ready);
    center.post(ready);
    EXPECT_EQ(activations.count(), 2);
}

// --- Idleness and the page name.

TEST_F(ContentControllerTest, ReturningFromIdleShowsTheLandingContentAndClosesTheScreenSavers)
{
    controller_->setDisplayState(DisplayState::screenSaver());
    display_->calls.clear();
    controller_->returnFromIdle();
    EXPECT_EQ(controller_->displayState(), DisplayState::landingContent());
    EXPECT_EQ(display_->calls, std::vector<std::string>{"closeScreenSavers"});
}

TEST_F(ContentControllerTest, ReturningFromIdleInBuilderPreviewFollowsThePreviewedPage)
{
    installAndOpen();
    lifecycle_->mode().builderPreviewEntered();
    const auto document = display_->document;
    const auto interstitial = document->package()->settings()->interstitialPage();
    struct Row {
        foundation::UUID selected;
        DisplayState expected;
    };
    for (const auto& row : {Row{interstitial, DisplayState::interstitialContent()},
             Row{foundation::UUID::random(), DisplayState::landingContent()}}) {
        SCOPED_TRACE(row.expected.description());
        const auto pageFile = packageSideFile(document->fileURL(), SelectedPageFile::fileExtension);
        std::ofstream(pageFile, std::ios::trunc) << SelectedPageFile::encode(row.selected);
        document->configure(*lifecycle_, false);
        controller_->setDisplayState(DisplayState::screenSaver());
        controller_->returnFromIdle();
        EXPECT_EQ(controller_->displayState(), row.expected);
    }
    EXPECT_EQ(display_->count("closeScreenSavers"), 0u);

    // Without a document view controller nothing changes.
    display_->viewControllerDocument.reset();
    controller_->setDisplayState(DisplayState::screenSaver());
    controller_->returnFromIdle();
    EXPECT_EQ(controller_->displayState(), DisplayState::screenSaver());
}

TEST_F(ContentControllerTest, ThePageNameFollowsTheState)
{
    installAndOpen();
    const auto& package = display_->document->package();
    const auto landing = package->page(package->settings()->landingPage());
    ASSERT_TRUE(landing);
    auto settings = ui::CompositeSettings::make();
    display_->model = std::make_shared<DocumentViewDisplayModel>(
        display_->document, landing->decodedViewData(), settings, lifecycle_);
    const std::string landingName = settings->pagePresentationState().currentPageName();
    EXPECT_EQ(controller_->currentPageName(), landingName);
    settings->pagePresentationState().setPages({});
    EXPECT_EQ(controller_->currentPageName(), "default");

    // The interstitial reads the controller's own model: none gives no name.
    controller_->setDisplayState(DisplayState::interstitialContent());
    EXPECT_FALSE(controller_->currentPageName());
    controller_->setDisplayModel(display_->model);
    EXPECT_EQ(controller_->currentPageName(), "default");

    struct Row {
        DisplayState state;
        const char* name;
    };
    for (const auto& row :
        {Row{DisplayState::screenSaver(), "Screen Saver"}, Row{DisplayState::blackout(), "Screen Saver"},
            Row{DisplayState::resetCountdown(DisplayState::blackout()), "Reset Countdown"},
            Row{DisplayState::interstitialDuringScreenSaver(5), "Interstitial During Screen Saver"}}) {
        controller_->setDisplayState(row.state);
        EXPECT_EQ(controller_->currentPageName(), row.name);
    }
    controller_->setDisplayModel(nullptr);
}

// --- The content-size reset.

TEST_F(ContentControllerTest, OnlyTheContentSizeResetThatStartedClearsItsFlag)
{
    controller_->preferredContentSizeChanged();
    controller_->preferredContentSizeChanged();
    controller_->preferredContentSizeChanged();
    EXPECT_TRUE(controller_->isContentResetForAxSizeInProgress());
    EXPECT_EQ(events_->count(ui::SystemEventType::error, "Reset canceled. displayState = landingContent"), 2u);
    EXPECT_EQ(std::ranges::count(log_.messages(Level::info), "Preferred content size changed"), 3);
    EXPECT_EQ(std::ranges::count(log_.messages(Level::debug), "Preferred content size change completed"), 2);

    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !display_->resets.empty(); }));
    EXPECT_EQ(display_->calls, (std::vector<std::string>{"replacePackageArchiveReader", "resetContent"}));
    // The refused changes did not clear the flag of the reset that runs.
    controller_->preferredContentSizeChanged();
    EXPECT_EQ(display_->resets.size(), 1u);
    EXPECT_TRUE(controller_->isContentResetForAxSizeInProgress());

    display_->resets.front().complete({});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !controller_->isContentResetForAxSizeInProgress(); }));
    EXPECT_EQ(std::ranges::count(log_.messages(Level::debug), "Preferred content size change completed"), 4);
    controller_->preferredContentSizeChanged();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return display_->resets.size() == 2; }));
    display_->resets.back().complete({});
    testsupport::drainMainLoop();
    EXPECT_FALSE(controller_->isContentResetForAxSizeInProgress());

    // Refused while the screensaver or blackout is shown.
    for (const auto& state : {DisplayState::screenSaver(), DisplayState::blackout()}) {
        controller_->setDisplayState(state);
        controller_->preferredContentSizeChanged();
        EXPECT_EQ(
            events_->count(ui::SystemEventType::error, "Reset canceled. displayState = " + state.description()), 1u);
    }
    testsupport::drainMainLoop();
    EXPECT_EQ(display_->resets.size(), 2u);
}

// --- Refreshing.

TEST_F(ContentControllerTest, RefreshingReopensTheInstalledPackage)
{
    ASSERT_TRUE(waitFor(controller_->refreshViews()));
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"Refresh Views (no package URL to refresh)"});
    EXPECT_TRUE(display_->calls.empty());

    installAndOpen();
    const auto first = display_->document;
    controller_->setDisplayState(DisplayState::interstitialContent());
    events_->clear();
    ASSERT_TRUE(waitFor(controller_->refreshViews()));
    EXPECT_EQ(display_->calls,
        (std::vector<std::string>{"clearDocumentViewController", "removeDocumentViewControllers",
            "clearCurrentDocument", "openDocument packages/Example.qvpkg"}));
    EXPECT_NE(display_->document, first);
    EXPECT_EQ(events_->messages(), (std::vector<std::string>{"Refresh Views", "Refresh Interstitial"}));
}

// --- The package swap.

TEST_F(ContentControllerTest, ASwapInstallsTheStagedPackageOnceAndKeepsTheOldOneAsBackup)
{
    vitrane::core::Store store;
    store.storeNumber = "R101";
    store.defaultLocale = "fr_FR";
    session_->setBootstrappedStore(store);
    installAndOpen();
    copyPackage(folderOf(AppFolder::packagesStaging), "New.qvpkg");
    copyPackage(folderOf(AppFolder::packagesBackup), "Leftover.qvpkg");
    lifecycle_->mode().packageFlipPrepared();
    lifecycle_->mode().pricingUpdated();

    const auto swap = controller_->flipContent();
    EXPECT_TRUE(controller_->isPackageFlipInProgress());
    // A second request while the first awaits its refresh returns at once, silently.
    const auto second = controller_->flipContent();
    EXPECT_TRUE(second.isCompleted());
    EXPECT_EQ(events_->count("Start flipping package"), 1u);
    ASSERT_TRUE(waitFor(swap));

    EXPECT_EQ(shownPackageName(), "New.qvpkg");
    EXPECT_TRUE(fs::exists(folderOf(AppFolder::packages) / "New.qvpkg"));
    EXPECT_TRUE(fs::exists(folderOf(AppFolder::packagesBackup) / "Example.qvpkg"));
    EXPECT_FALSE(fs::exists(folderOf(AppFolder::packagesBackup) / "Leftover.qvpkg"));
    EXPECT_FALSE(fs::exists(folderOf(AppFolder::packagesStaging)));
    EXPECT_EQ(session_->bootstrappedLocale(), "fr_FR");
    EXPECT_FALSE(lifecycle_->mode().isPackageFlipPrepared());
    EXPECT_FALSE(lifecycle_->mode().isPricingUpdated());
    EXPECT_FALSE(controller_->isPackageFlipInProgress());
    EXPECT_EQ(push_->finished, std::vector<bool>{true});
    EXPECT_EQ(display_->calls.front(), "closeDocument Example.qvpkg");
    EXPECT_EQ(display_->calls.back(), "openDocument packages/New.qvpkg");
    EXPECT_TRUE(errorEvents().empty());
}

TEST_F(ContentControllerTest, WithoutADocumentNothingIsSwapped)
{
    copyPackage(folderOf(AppFolder::packagesStaging), "New.qvpkg");
    lifecycle_->mode().packageFlipPrepared();
    bool done = false;
    controller_->flipContent([&] { done = true; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done; }));
    EXPECT_TRUE(lifecycle_->mode().isPackageFlipPrepared());
    EXPECT_TRUE(events_->events().empty());
    EXPECT_TRUE(display_->calls.empty());
    EXPECT_TRUE(push_->finished.empty());
    EXPECT_TRUE(fs::exists(folderOf(AppFolder::packagesStaging) / "New.qvpkg"));
}

TEST_F(ContentControllerTest, AMissingStagingFolderRollsBackAndALaterSwapStillRuns)
{
    installAndOpen();
    lifecycle_->mode().packageFlipPrepared();
    lifecycle_->mode().pricingUpdated();
    ASSERT_TRUE(waitFor(controller_->flipContent()));

    const auto errors = errorEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
        "Flip content install from staging error: "
            + std::make_error_code(std::errc::no_such_file_or_directory).message());
    EXPECT_EQ(events_->count("Start rollbacking content"), 1u);
    EXPECT_EQ(shownPackageName(), "Example.qvpkg");
    EXPECT_TRUE(fs::exists(folderOf(AppFolder::packages) / "Example.qvpkg"));
    EXPECT_FALSE(fs::exists(folderOf(AppFolder::packagesBackup)));
    EXPECT_EQ(push_->finished, std::vector<bool>{false});
    EXPECT_FALSE(lifecycle_->mode().isPackageFlipPrepared());
    // Prices still wait for their own refresh.
    EXPECT_TRUE(lifecycle_->mode().isPricingUpdated());
    EXPECT_FALSE(controller_->isPackageFlipInProgress());

    copyPackage(folderOf(AppFolder::packagesStaging), "New.qvpkg");
    lifecycle_->mode().packageFlipPrepared();
    ASSERT_TRUE(waitFor(controller_->flipContent()));
    EXPECT_EQ(shownPackageName(), "New.qvpkg");
    EXPECT_EQ(push_->finished, (std::vector<bool>{false, true}));
}

TEST_F(ContentControllerTest, AFailedBackupMoveShowsTheUnchangedPackageAgain)
{
    installAndOpen();
    copyPackage(folderOf(AppFolder::packagesStaging), "New.qvpkg");
    lifecycle_->mode().packageFlipPrepared();
    operations_->failingMoves = {{"packages", "packages-backup"}};
    ASSERT_TRUE(waitFor(controller_->flipContent()));

    EXPECT_EQ(errorEvents(), std::vector<std::string>{"Flip content backup error: " + refusedText()});
    EXPECT_EQ(shownPackageName(), "Example.qvpkg");
    EXPECT_EQ(display_->calls.back(), "openDocument packages/Example.qvpkg");
    EXPECT_TRUE(fs::exists(folderOf(AppFolder::packagesStaging) / "New.qvpkg"));
    EXPECT_FALSE(lifecycle_->mode().isPackageFlipPrepared());
    EXPECT_FALSE(controller_->isPackageFlipInProgress());
    EXPECT_EQ(push_->finished, std::vector<bool>{false});
}

TEST_F(ContentControllerTest, ARollbackThatCannotRestoreTheBackupRestartsTheDelivery)
{
    installAndOpen();
    int restarts = 0;
    lifecycle_->setTaskBody("resetLifecycle", [&](Lifecycle&, foundation::TaskCompletion completion) {
        ++restarts;
        completion(foundation::TaskOutcome::success());
    });
    copyPackage(folderOf(AppFolder::packagesStaging), "New.qvpkg");
    lifecycle_->mode().packageFlipPrepared();
    operations_->failingMoves = {{"packages-staging", "packages"}, {"packages-backup", "packages"}};
    ASSERT_TRUE(waitFor(controller_->flipContent()));

    EXPECT_EQ(errorEvents(),
        (std::vector<std::string>{"Flip content install from staging error: " + refusedText(),
            "Rollback content applying backup error: " + refusedText()}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return restarts == 1; }));
    EXPECT_FALSE(controller_->isPackageFlipInProgress());
    EXPECT_EQ(push_->finished, std::vector<bool>{false});
    EXPECT_TRUE(fs::exists(folderOf(AppFolder::packagesBackup) / "Example.qvpkg"));
    EXPECT_TRUE(fs::exists(folderOf(AppFolder::packagesStaging) / "New.qvpkg"));
    lifecycle_->cancelAllSequences();
}

TEST_F(ContentControllerTest, ARollbackWithoutABackupSaysSo)
{
    ASSERT_TRUE(waitFor(controller_->rollbackContent()));
    EXPECT_EQ(events_->messages(),
        (std::vector<std::string>{"Start rollbacking content", "Rollback content error. No backup dir exists"}));
    EXPECT_TRUE(display_->calls.empty());
}
