// The store-status manager: store modes from the store's hours in America/Toronto, the idle
// time-out, the content-check timer and the idle handlers, against a scripted idle detector,
// recording display and root view, real files and a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/configuration/BaseConfiguration.h"
#include "app/ports/BasePushManager.h"
#include "app/session/ContentStatusMap.h"
#include "app/store/StoreHoursFile.h"
#include "app/store/StoreStatusManager.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/timers/AutoTimeoutTimer.h"
#include "content/timers/TimerSettings.h"
#include "content/timers/VisibleResetTimer.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using vitrane::app::BasePushManager;
using vitrane::app::ContentAssetID;
using vitrane::app::ContentStatusMap;
using vitrane::app::PropertyListValue;
using vitrane::app::StoreHoursFile;
using vitrane::app::StoreStatusDisplayState;
using vitrane::app::StoreStatusManager;
using vitrane::core::Store;
using Mode = StoreStatusManager::StatusMode;

namespace {

// Local midnights in America/Toronto, as seconds since 1970.
constexpr double june15 = 1781496000; // Monday 15 June 2026 (UTC-4)
constexpr double june16 = 1781582400;
constexpr double november1 = 1793505600; // Sunday 1 November 2026, 25 hours: clocks go back at 02:00
constexpr double november2 = 1793595600;
constexpr double november1At2330 = 1793593800; // 24.5 hours after that midnight

double at(double midnight, int hours, int minutes = 0, int seconds = 0)
{
    return midnight + hours * 3600 + minutes * 60 + seconds;
}

platform::Clock::WallTime wall(double seconds)
{
    return platform::Clock::WallTime(
        std::chrono::duration_cast<platform::Clock::WallTime::duration>(std::chrono::duration<double>(seconds)));
}

Store::StoreHours torontoHours(std::string storeNumber, std::vector<Store::Day> days)
{
    return {std::move(storeNumber), "America/Toronto", {"en_CA"}, std::move(days)};
}

// Open 10:00 to 21:00 on 15 June.
Store::StoreHours openTenToNine()
{
    return torontoHours("R100", {Store::Day("2026-06-15", june15, 36000, 75600)});
}

class TestConfiguration final : public vitrane::app::ConfigurationGetValueProtocol {
public:
    std::optional<PropertyListValue> getValue(std::string_view keyPath) const override
    {
        const auto found = values.find(std::string(keyPath));
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    std::map<std::string, PropertyListValue> values;
};

class ScriptedIdleDetector final : public vitrane::app::StoreStatusIdleDetector {
public:
    double idleTimeout() const override { return timeout; }
    void setIdleTimeout(double seconds) override
    {
        timeout = seconds;
        timeouts.push_back(seconds);
    }
    std::optional<double> systemIdleTime() override { return idleTime; }
    // Like the real detector: the idle-started handler runs in a new task on the main queue.
    void markDeviceIdle(double idle) override
    {
        marks.push_back(idle);
        platform::DispatchQueue::main().async([started = started] { started(); });
    }

    double timeout = 0;
    std::vector<double> timeouts;
    std::vector<double> marks;
    std::optional<double> idleTime = 42;
    std::function<void()> started;
    std::function<void()> ended;
};

class RecordingContentController final : public vitrane::app::StoreStatusContentController {
public:
    bool isShowingScreenSaver() const override { return showingScreenSaver; }
    void setDisplayState(StoreStatusDisplayState state) override { states.push_back(state); }
    void returnFromIdle() override { ++returns; }

    bool showingScreenSaver = false;
    std::vector<StoreStatusDisplayState> states;
    int returns = 0;
};

class RecordingRootView final : public vitrane::app::StoreStatusRootView {
public:
    void beginBlackoutMode() override { calls.push_back("blackout"); }
    void beginQuietMode() override { calls.push_back("quiet"); }
    void beginNormalMode() override { calls.push_back("normal"); }
    std::shared_ptr<vitrane::core::Package> currentPackage() override { return package; }

    std::vector<std::string> calls;
    std::shared_ptr<vitrane::core::Package> package;
};

class CountingPushManager final : public BasePushManager {
public:
    void verifyContentStatus() override
    {
        ++checks;
        if (onCheck)
            onCheck();
    }
    void sendPushToken() override { }
    void packageFlipDidFinish(bool) override { }
    int checks = 0;
    // What the check brings, as the server's answer would.
    std::function<void()> onCheck;
};

std::shared_ptr<vitrane::core::Package> packageWithTimers(std::int64_t timeout, bool countdown, std::int64_t reset = 30)
{
    auto package = vitrane::core::Package::make();
    package->settings()->setTimerSettings(vitrane::core::TimerSettings::make(
        vitrane::core::AutoTimeoutTimer::make(timeout), vitrane::core::VisibleResetTimer::make(reset, {}, countdown)));
    return package;
}

class StoreStatusManagerTest : public ::testing::Test {
protected:
    StoreStatusManagerTest() { std::filesystem::create_directories(packages()); }

    std::filesystem::path packages() const { return folder_.path() / "packages"; }
    std::filesystem::path hoursFile() const { return StoreHoursFile::path(packages()); }

    std::shared_ptr<StoreStatusManager> makeManager(std::int64_t draw = 0)
    {
        StoreStatusManager::Collaborators c;
        c.configuration = configuration_;
        c.installedProfiles = [this] { return profiles; };
        c.userDefaults = defaults_;
        c.packagesFolder = [this] { return packages(); };
        c.installedPackageURL = [this]() -> std::optional<std::filesystem::path> {
            if (hasInstalledPackage)
                return packages() / "package";
            return std::nullopt;
        };
        c.hasBootstrappedStore = [this] { return hasBootstrappedStore; };
        c.hasDeviceSharedSecret = [this] { return hasSharedSecret; };
        c.localContentStatusMap = [this] { return localMap; };
        c.isBuilderPreviewMode = [this] { return builderPreview; };
        c.isNormalMode = [this] { return normalMode; };
        c.isQuickViewInProgress = [this] { return quickView; };
        c.isFreshLaunch = [this] { return freshLaunch; };
        c.isReconfigureInProgress = [this] { return reconfiguring; };
        c.applyPendingContent = [this](std::function<void()> completion) {
            ++pendingContentRuns;
            platform::DispatchQueue::main().async(std::move(completion));
        };
        c.invokedIdleBySystem = [this] { return invokedIdleBySystem; };
        c.clearInvokedIdleBySystem = [this] { invokedIdleBySystem = false; };
        c.pushManager = [this] { return push; };
        c.contentController = content;
        c.rootViewController = root;
        c.makeIdleDetector = [this](double timeout, std::function<void()> started, std::function<void()> ended) {
            auto detector = std::make_unique<ScriptedIdleDetector>();
            detector->timeout = timeout;
            detector->started = std::move(started);
            detector->ended = std::move(ended);
            idle = detector.get();
            return detector;
        };
        c.randomWhole = [this, draw](std::int64_t upper) {
            drawBounds.push_back(upper);
            return draw;
        };
        return StoreStatusManager::make(std::move(c));
    }

    // A manager over saved hours, validated at the given moment.
    std::shared_ptr<StoreStatusManager> managerWithHours(const Store::StoreHours& hours, double moment)
    {
        clock.setNow(wall(moment));
        auto manager = makeManager();
        manager->saveStoreHours(hours);
        return manager;
    }

    // Runs the handlers' tasks and what they post in turn.
    static void settle()
    {
        for (int round = 0; round < 3; ++round)
            testsupport::drainMainLoop();
    }

    void setConfiguration(const std::string& key, PropertyListValue value) { configuration_->values[key] = value; }

    testsupport::TempFolder folder_{"app-store-status"};
    std::shared_ptr<TestConfiguration> configuration_ = std::make_shared<TestConfiguration>();
    std::shared_ptr<platform::UserDefaults> defaults_
        = std::make_shared<platform::UserDefaults>("storestatus", folder_.path() / "defaults");
    platform::ManualClock clock{wall(at(june15, 12))};
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<testsupport::SystemEventRecorder> events = testsupport::SystemEventRecorder::install();
    testsupport::LogRecorder log;

    std::optional<std::vector<vitrane::core::ConfigurationProfile>> profiles;
    bool hasInstalledPackage = true;
    bool hasBootstrappedStore = true;
    bool hasSharedSecret = true;
    bool builderPreview = false;
    bool normalMode = true;
    bool quickView = false;
    bool freshLaunch = false;
    bool reconfiguring = false;
    bool invokedIdleBySystem = false;
    int pendingContentRuns = 0;
    std::vector<std::int64_t> drawBounds;
    std::shared_ptr<ContentStatusMap> localMap = std::make_shared<ContentStatusMap>();
    std::shared_ptr<CountingPushManager> push = std::make_shared<CountingPushManager>();
    std::shared_ptr<RecordingContentController> content = std::make_shared<RecordingContentController>();
    std::shared_ptr<RecordingRootView> root = std::make_shared<RecordingRootView>();
    ScriptedIdleDetector* idle = nullptr;
};

TEST_F(StoreStatusManagerTest, AStoreOpenTenToNineIsNormalFromThreeMinutesBeforeOpeningToOneAfterClosing)
{
    auto manager = managerWithHours(openTenToNine(), at(june15, 12));
    EXPECT_TRUE(manager->hasOpenOperatingHoursToday);
    EXPECT_EQ(manager->storeOpenTime, at(june15, 10));
    EXPECT_EQ(manager->storeCloseTime, at(june15, 21));
    EXPECT_EQ(manager->nextDayMidnightTimeInterval, june16);
    // The debug line names the moments normal mode and blackout begin.
    EXPECT_TRUE(log.contains("Store open time " + std::to_string(static_cast<long long>(at(june15, 9, 57)))
        + ", and Store close time " + std::to_string(static_cast<long long>(at(june15, 21, 1)))));

    struct Case {
        double moment;
        bool blackout;
    };
    for (const auto& [moment, blackout] :
        std::vector<Case>{{at(june15, 9, 56, 59), true}, {at(june15, 9, 57), false}, {at(june15, 15), false},
            {at(june15, 21, 0, 59), false}, {at(june15, 21, 1), true}, {at(june15, 23, 59, 59), true}}) {
        clock.setNow(wall(moment));
        EXPECT_EQ(manager->isBlackoutTime(), blackout) << static_cast<long long>(moment - june15);
        EXPECT_FALSE(manager->isQuietHoursTime());
    }
}

TEST_F(StoreStatusManagerTest, TheIdleTimeOutShortensToTheNextModeChange)
{
    auto manager = managerWithHours(openTenToNine(), at(june15, 9, 40));
    // Validation at 09:40 declared the device idle (blackout); the time-out stays 180.
    EXPECT_EQ(idle->marks, std::vector<double>{42});
    manager->updateIdleTimeout();
    EXPECT_EQ(manager->currentTimeoutInterval, 180);
    EXPECT_EQ(idle->timeout, 180);

    struct Case {
        double moment;
        double timeout;
    };
    for (const auto& [moment, timeout] : std::vector<Case>{{at(june15, 9, 55, 30), 90}, {at(june15, 9, 56, 59), 1},
             {at(june15, 12), 180}, {at(june15, 20, 59, 30), 90}, {at(june15, 21, 30), 180}}) {
        clock.setNow(wall(moment));
        manager->updateIdleTimeout();
        EXPECT_EQ(manager->currentTimeoutInterval, timeout) << static_cast<long long>(moment - june15);
        EXPECT_EQ(idle->timeout, timeout);
    }

    // Builder preview keeps the ordinary time-out.
    builderPreview = true;
    clock.setNow(wall(at(june15, 9, 55, 30)));
    manager->updateIdleTimeout();
    EXPECT_EQ(manager->currentTimeoutInterval, 180);
}

TEST_F(StoreStatusManagerTest, ModesFollowTheClockAtIdlenessAndChangeTheScreen)
{
    auto manager = managerWithHours(openTenToNine(), at(june15, 12));
    EXPECT_EQ(manager->statusMode, Mode::normal);
    EXPECT_TRUE(idle->marks.empty());

    // Closing: the next idleness puts the device into blackout.
    clock.setNow(wall(at(june15, 21, 1)));
    idle->started();
    settle();
    EXPECT_EQ(pendingContentRuns, 1);
    EXPECT_EQ(manager->statusMode, Mode::blackout);
    EXPECT_EQ(root->calls, std::vector<std::string>{"blackout"});
    EXPECT_EQ(content->states, std::vector<StoreStatusDisplayState>{StoreStatusDisplayState::blackout});
    EXPECT_EQ(events->count(vitrane::ui::SystemEventType::info,
                  "idleStarted. isNormalMode = true, isQuickViewInProgress =  false, isDeviceSecurityLocked = false"),
        1U);

    // The same mode again changes nothing on the screen.
    idle->started();
    settle();
    EXPECT_EQ(root->calls.size(), 1U);

    // Next morning's hours: at 09:57 idleness brings normal mode back.
    clock.setNow(wall(at(june16, 9, 57)));
    manager->saveStoreHours(torontoHours("R100", {Store::Day("2026-06-16", june16, 36000, 75600)}));
    idle->started();
    settle();
    EXPECT_EQ(manager->statusMode, Mode::normal);
    EXPECT_EQ(root->calls, (std::vector<std::string>{"blackout", "normal"}));
}

TEST_F(StoreStatusManagerTest, BlackoutCountsDownFirstWhenThePackageShowsItsResetTimer)
{
    root->package = packageWithTimers(120, true);
    auto manager = managerWithHours(openTenToNine(), at(june15, 12));
    clock.setNow(wall(at(june15, 22)));
    manager->updateStatusMode();
    EXPECT_EQ(content->states.back(), StoreStatusDisplayState::resetCountdownThenBlackout);

    // Not from the screensaver, nor when the system asked for idleness.
    for (const auto& [screenSaver, bySystem] : std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}) {
        content->showingScreenSaver = screenSaver;
        invokedIdleBySystem = bySystem;
        manager->statusMode = Mode::normal;
        manager->updateStatusMode();
        EXPECT_EQ(content->states.back(), StoreStatusDisplayState::blackout);
    }
}

TEST_F(StoreStatusManagerTest, IdlenessInNormalModeShowsTheScreensaverWhenThePackageAllowsIt)
{
    auto manager = managerWithHours(openTenToNine(), at(june15, 12));
    struct Case {
        std::shared_ptr<vitrane::core::Package> package;
        bool screenSaver;
    };
    for (const auto& [package, screenSaver] :
        std::vector<Case>{{packageWithTimers(120, false), true}, {packageWithTimers(120, true, 30), true},
            {packageWithTimers(0, false), false}, {packageWithTimers(30, true, 30), false}, {nullptr, false}}) {
        content->states.clear();
        root->package = package;
        invokedIdleBySystem = true;
        idle->started();
        settle();
        EXPECT_EQ(
            !content->states.empty() && content->states.back() == StoreStatusDisplayState::screenSaver, screenSaver);
        EXPECT_FALSE(invokedIdleBySystem);
    }
}

TEST_F(StoreStatusManagerTest, AQuietHoursStoreKeepsQuietHoursAndIsNeverBlackedOutOnAnOpenDay)
{
    auto manager
        = managerWithHours(torontoHours("R095", {Store::Day("2026-06-15", june15, 36000, 75600)}), at(june15, 12));
    EXPECT_TRUE(manager->isQuietHoursStore());
    EXPECT_EQ(manager->storeQuietHourStartTime, at(june15, 2));
    EXPECT_EQ(manager->storeQuietHourEndTime, at(june15, 4));

    struct Case {
        double moment;
        bool quiet;
    };
    for (const auto& [moment, quiet] : std::vector<Case>{{at(june15, 1, 59, 59), false}, {at(june15, 2), true},
             {at(june15, 3, 59, 59), true}, {at(june15, 4), false}, {at(june15, 23), false}}) {
        clock.setNow(wall(moment));
        EXPECT_EQ(manager->isQuietHoursTime(), quiet) << static_cast<long long>(moment - june15);
        EXPECT_FALSE(manager->isBlackoutTime());
    }

    // Quiet hours: landing content, the quiet cover and a content check.
    clock.setNow(wall(at(june15, 3)));
    manager->updateStatusMode();
    EXPECT_EQ(manager->statusMode, Mode::quietHours);
    EXPECT_EQ(content->states, std::vector<StoreStatusDisplayState>{StoreStatusDisplayState::landingContent});
    EXPECT_EQ(root->calls, std::vector<std::string>{"quiet"});
    EXPECT_EQ(push->checks, 1);

    // Configured quiet hours.
    setConfiguration("QuietHours.StartTime", 3600.0);
    setConfiguration("QuietHours.EndTime", 7200);
    setConfiguration("QuietHoursStoreNumbers", PropertyListValue::Array{"R095", "R200"});
    manager->refreshStoreHours();
    EXPECT_EQ(manager->storeQuietHourStartTime, at(june15, 1));
    EXPECT_EQ(manager->storeQuietHourEndTime, at(june15, 2));
}

TEST_F(StoreStatusManagerTest, ADayWithoutAnEntryIsBlackoutAllDayAndAsksForNewHours)
{
    for (const auto& storeNumber : {"R095", "R100"}) {
        localMap->set(ContentAssetID::storeHours, "token");
        // Hours for the next day only.
        auto manager = managerWithHours(
            torontoHours(storeNumber, {Store::Day("2026-06-16", june16, 36000, 75600)}), at(june15, 12));
        EXPECT_FALSE(std::filesystem::exists(hoursFile()));
        EXPECT_EQ(localMap->map().at(ContentAssetID::storeHours), "bad_asset");
        EXPECT_FALSE(manager->hasOpenOperatingHoursToday);
        EXPECT_TRUE(manager->isBlackoutTime());
        EXPECT_FALSE(manager->isQuietHoursTime());
        EXPECT_EQ(events->count(vitrane::ui::SystemEventType::error, "StoreStatusManager: Error deleting file"), 0U);
        ASSERT_FALSE(idle->marks.empty());
    }
}

TEST_F(StoreStatusManagerTest, StartAndEndDecideTheOpenDay)
{
    struct Case {
        double start;
        double end;
        double moment;
        bool blackout;
    };
    for (const auto& [start, end, moment, blackout] :
        std::vector<Case>{{0, 0, at(june15, 0), true}, {0, 0, at(june15, 12), true}, {0, 3600, at(june15, 0), false},
            {0, 3600, at(june15, 1, 0, 59), false}, {0, 3600, at(june15, 1, 1), true}}) {
        auto manager = managerWithHours(torontoHours("R100", {Store::Day("2026-06-15", june15, start, end)}), moment);
        EXPECT_EQ(manager->hasOpenOperatingHoursToday, !(start == 0 && end == 0));
        EXPECT_EQ(manager->isBlackoutTime(), blackout) << start << " " << end << " " << moment - june15;
    }
}

TEST_F(StoreStatusManagerTest, APreviewOnTheDeviceIsNeverBlackedOut)
{
    auto manager = managerWithHours(openTenToNine(), at(june15, 23));
    EXPECT_TRUE(manager->isBlackoutTime());
    defaults_->set("isPreviewingPackage", true);
    EXPECT_FALSE(manager->isBlackoutTime());
    manager->statusMode = Mode::blackout;
    idle->started();
    settle();
    EXPECT_EQ(manager->statusMode, Mode::normal);
    EXPECT_EQ(root->calls, std::vector<std::string>{"normal"});

    defaults_->set("isPreviewingPackage", false);
    builderPreview = true;
    EXPECT_FALSE(manager->isBlackoutTime());
}

// Only the store's hours end blackout: idleness, taps and content checks while the store is
// closed leave the black screen as it is (no screensaver, no landing page); at opening time
// idleness brings normal mode and the screensaver, a tap the landing page.
TEST_F(StoreStatusManagerTest, BlackoutHoldsUntilOpeningTimeWhateverIdlenessTapsAndContentChecksDo)
{
    // Open 10:00 to 21:00 on 15 and 16 June.
    const auto hours = torontoHours(
        "R100", {Store::Day("2026-06-15", june15, 36000, 75600), Store::Day("2026-06-16", june16, 36000, 75600)});
    std::shared_ptr<StoreStatusManager> manager;
    push->onCheck = [&] { manager->saveStoreHours(hours); };
    const auto idleBegins = [this] { idle->started(); };
    const auto tap = [this] { idle->ended(); };
    const auto contentCheck = [&] { manager->verifyContentStatusTimerFired(); };
    struct Case {
        const char* event;
        double moment;
        std::vector<std::function<void()>> steps;
        Mode mode;
        bool screenSaver;
        int landings;
    };
    const std::vector<Case> cases{
        {"idleness", at(june15, 23), {idleBegins}, Mode::blackout, false, 0},
        {"a tap", at(june15, 23), {tap}, Mode::blackout, false, 0},
        {"a tap, then idleness", at(june15, 23), {tap, idleBegins}, Mode::blackout, false, 0},
        {"a content check", at(june15, 23), {contentCheck}, Mode::blackout, false, 0},
        {"idleness, a tap and a check after midnight", at(june16, 3), {idleBegins, tap, contentCheck, idleBegins},
            Mode::blackout, false, 0},
        {"idleness at opening time", at(june16, 9, 57), {idleBegins}, Mode::normal, true, 0},
        {"a tap at opening time", at(june16, 9, 57), {tap}, Mode::normal, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // A package whose screensaver follows idleness in normal mode.
        root->package = packageWithTimers(120, false);
        root->calls.clear();
        content->states.clear();
        content->returns = 0;
        manager = managerWithHours(hours, at(june15, 22));
        settle(); // the validation declared the device idle: blackout begins
        ASSERT_EQ(manager->statusMode, Mode::blackout);
        ASSERT_EQ(content->states, std::vector<StoreStatusDisplayState>{StoreStatusDisplayState::blackout});

        clock.setNow(wall(c.moment));
        for (const auto& step : c.steps) {
            step();
            settle();
        }
        EXPECT_EQ(manager->statusMode, c.mode);
        EXPECT_EQ(std::ranges::count(content->states, StoreStatusDisplayState::screenSaver), c.screenSaver ? 1 : 0);
        EXPECT_EQ(content->returns, c.landings);
        EXPECT_EQ(std::ranges::count(root->calls, "normal"), c.mode == Mode::normal ? 1 : 0);
        EXPECT_EQ(content->states.front(), StoreStatusDisplayState::blackout);
    }
    push->onCheck = nullptr;
}

TEST_F(StoreStatusManagerTest, ATouchReturnsToLandingAndEndsQuietHoursUntilTheNextIdleness)
{
    // In normal mode a touch only returns to the landing state.
    auto manager = managerWithHours(openTenToNine(), at(june15, 12));
    settle();
    ASSERT_EQ(manager->statusMode, Mode::normal);
    idle->ended();
    EXPECT_EQ(manager->statusMode, Mode::normal);
    EXPECT_EQ(content->returns, 1);
    EXPECT_TRUE(root->calls.empty());

    // Quiet hours: normal mode without the return to landing, until the next idleness.
    auto quiet
        = managerWithHours(torontoHours("R095", {Store::Day("2026-06-15", june15, 36000, 75600)}), at(june15, 3));
    settle();
    ASSERT_EQ(quiet->statusMode, Mode::quietHours);
    const auto returns = content->returns;
    idle->ended();
    EXPECT_EQ(quiet->statusMode, Mode::normal);
    EXPECT_EQ(content->returns, returns);
    EXPECT_EQ(root->calls.back(), "normal");
    idle->started();
    settle();
    EXPECT_EQ(quiet->statusMode, Mode::quietHours);
}

TEST_F(StoreStatusManagerTest, ContentChecksComeAfterARandomisedFirstDelayThenEveryInterval)
{
    struct Case {
        std::optional<std::int64_t> interval;
        std::int64_t draw;
        int first;
        int period;
    };
    for (const auto& [interval, draw, first, period] : std::vector<Case>{
             {std::nullopt, 0, 360, 300}, {std::nullopt, 179, 539, 300}, {60, 0, 120, 60}, {60, 179, 299, 60}}) {
        configuration_->values.clear();
        if (interval)
            setConfiguration("verifyContentTimerInterval", *interval);
        drawBounds.clear();
        push->checks = 0;
        auto manager = makeManager(draw);
        EXPECT_EQ(drawBounds, std::vector<std::int64_t>{179});
        EXPECT_EQ(manager->secondsUntilContentCheck(), first);

        clock.advance(std::chrono::seconds(first - 1));
        settle();
        EXPECT_EQ(push->checks, 0);
        clock.advance(std::chrono::seconds(1));
        settle();
        EXPECT_EQ(push->checks, 1);
        for (int check = 2; check <= 3; ++check) {
            clock.advance(std::chrono::seconds(period - 1));
            settle();
            EXPECT_EQ(push->checks, check - 1);
            clock.advance(std::chrono::seconds(1));
            settle();
            EXPECT_EQ(push->checks, check);
        }
    }

    // A manager gone stops its timer.
    push->checks = 0;
    makeManager().reset();
    clock.advance(std::chrono::seconds(1000));
    settle();
    EXPECT_EQ(push->checks, 0);
}

TEST_F(StoreStatusManagerTest, AFreshLaunchBeforeTheContentShowsUsesAShortIdleTimeOut)
{
    normalMode = false;
    freshLaunch = true;
    auto manager = makeManager();
    idle->started();
    EXPECT_EQ(idle->timeout, 0.5);
    EXPECT_TRUE(log.contains("Application not ready yet. Setting a short idle timeout."));
    EXPECT_EQ(pendingContentRuns, 0);

    // Any missing condition keeps the ordinary time-out.
    struct Case {
        bool* condition;
        bool value;
    };
    for (const auto& [condition, value] : std::vector<Case>{
             {&freshLaunch, false}, {&hasSharedSecret, false}, {&hasInstalledPackage, false}, {&reconfiguring, true}}) {
        const bool before = *condition;
        *condition = value;
        idle->setIdleTimeout(7);
        idle->started();
        EXPECT_EQ(idle->timeout, 180);
        *condition = before;
    }
    defaults_->set("isPreviewingPackage", true);
    idle->started();
    EXPECT_EQ(idle->timeout, 180);
}

TEST_F(StoreStatusManagerTest, TheDocumentsTimeOutAndTheDevelopersOverride)
{
    auto manager = makeManager();
    manager->currentDocumentDidChange(packageWithTimers(150, false));
    EXPECT_EQ(manager->packageApplicationTimeout, 150);
    EXPECT_EQ(idle->timeout, 150);

    manager->currentDocumentDidChange(nullptr);
    EXPECT_EQ(manager->packageApplicationTimeout, std::nullopt);
    EXPECT_EQ(idle->timeout, 180);
    setConfiguration("ApplicationTimeoutInSeconds", 240);
    manager->currentDocumentDidChange(nullptr);
    EXPECT_EQ(idle->timeout, 240);

    // The override needs both the profile and a value of at least 1.
    defaults_->set("debugAppIdleTimeout", std::int64_t(20));
    manager->currentDocumentDidChange(packageWithTimers(150, false));
    EXPECT_EQ(idle->timeout, 150);
    profiles = std::vector{vitrane::core::ConfigurationProfile::profile_Developer};
    manager->currentDocumentDidChange(packageWithTimers(150, false));
    EXPECT_EQ(idle->timeout, 20);
    EXPECT_EQ(manager->packageApplicationTimeout, 20);
    EXPECT_TRUE(log.contains("[Override] Using debugAppIdleTimeout of 20 seconds"));
    manager->currentDocumentDidChange(nullptr);
    EXPECT_EQ(idle->timeout, 20);

    defaults_->set("debugAppIdleTimeout", std::int64_t(0));
    manager->currentDocumentDidChange(packageWithTimers(150, false));
    EXPECT_EQ(idle->timeout, 150);
    manager->currentDocumentDidChange(nullptr);
    EXPECT_EQ(idle->timeout, 240);
}

TEST_F(StoreStatusManagerTest, AConfigurationChangeRereadsTheTimeOutAndTheHours)
{
    auto manager = managerWithHours(openTenToNine(), at(june15, 12));
    setConfiguration("ApplicationTimeoutInSeconds", 100);
    setConfiguration("StoreNormalBeforeOpen", 600);
    platform::NotificationCenter::defaultCenter().post("QVA.configurationDidChange");
    settle();
    EXPECT_EQ(manager->applicationTimeoutInterval, 100);
    EXPECT_EQ(idle->timeout, 100);
    EXPECT_EQ(manager->storeNormalBeforeOpenTime, at(june15, 9, 50));

    // The package's own time-out wins over the configuration's.
    manager->currentDocumentDidChange(packageWithTimers(150, false));
    platform::NotificationCenter::defaultCenter().post("QVA.configurationDidChange");
    settle();
    EXPECT_EQ(manager->applicationTimeoutInterval, 150);

    manager->applicationTimeoutInterval = 20;
    platform::NotificationCenter::defaultCenter().post("QVA.accessibilityElementFocus");
    settle();
    EXPECT_EQ(idle->timeout, 20);
}

TEST_F(StoreStatusManagerTest, FileFailuresAreReportedAndChangeNothing)
{
    // No bootstrapped store: nothing is read.
    hasBootstrappedStore = false;
    auto manager = managerWithHours(openTenToNine(), at(june15, 12));
    EXPECT_TRUE(std::filesystem::exists(hoursFile()));
    EXPECT_FALSE(manager->storeHours);
    EXPECT_TRUE(events->messages().empty()) << events->messages().front();

    hasBootstrappedStore = true;
    manager->refreshStoreHours();
    ASSERT_TRUE(manager->storeHours);

    // An undecodable file keeps the hours and times.
    {
        std::ofstream(hoursFile()) << "{\"storeNumber\":1}";
    }
    manager->refreshStoreHours();
    EXPECT_EQ(manager->storeHours, openTenToNine());
    EXPECT_EQ(manager->storeOpenTime, at(june15, 10));
    ASSERT_EQ(events->messages().size(), 1U);
    EXPECT_TRUE(events->messages()[0].starts_with("Refresh store hours error: ")) << events->messages()[0];

    // The packages folder is gone: the save fails, the refresh still runs.
    std::filesystem::remove_all(packages());
    manager->saveStoreHours(openTenToNine());
    const auto messages = events->messages();
    ASSERT_EQ(messages.size(), 3U);
    EXPECT_TRUE(messages[1].starts_with("Save store hours error: ")) << messages[1];
    EXPECT_TRUE(messages[2].starts_with("Refresh store hours error: ")) << messages[2];

    // A file that cannot be removed on a day without an entry.
    std::filesystem::create_directories(hoursFile() / "inside");
    manager->storeHours = torontoHours("R100", {});
    manager->validateStoreTimers();
    EXPECT_TRUE(events->messages().back().starts_with("StoreStatusManager: Error deleting file "))
        << events->messages().back();
    EXPECT_EQ(localMap->map().at(ContentAssetID::storeHours), "bad_asset");
}

TEST_F(StoreStatusManagerTest, HoursSavedFromAnotherThreadAreReadOnTheMainQueue)
{
    auto manager = makeManager();
    std::thread([&] { manager->saveStoreHours(openTenToNine()); }).join();
    EXPECT_TRUE(std::filesystem::exists(hoursFile()));
    EXPECT_FALSE(manager->storeHours);
    settle();
    EXPECT_EQ(manager->storeHours, openTenToNine());
    EXPECT_EQ(manager->storeOpenTime, at(june15, 10));
}

// 1 November 2026 in Toronto has 25 hours: at 23:30 the clock is past midnight + 86400 while
// today's entry is still 1 November. The refresh this causes must not validate and refresh again
// without end, and the next day's entry is still picked up after midnight.
TEST_F(StoreStatusManagerTest, TheLastHourOfATwentyFiveHourDayDoesNotRefreshWithoutEnd)
{
    const auto hours = torontoHours(
        "R100", {Store::Day("2026-11-01", november1, 36000, 75600), Store::Day("2026-11-02", november2, 36000, 75600)});
    auto manager = managerWithHours(hours, november1At2330);
    EXPECT_EQ(manager->nextDayMidnightTimeInterval, november1 + 86400);
    EXPECT_EQ(manager->storeOpenTime, november1 + 36000);
    EXPECT_EQ(idle->marks.size(), 1U);

    // The idle handler's mode update does not start another refresh and idle mark at once.
    settle();
    EXPECT_EQ(manager->statusMode, Mode::blackout);
    EXPECT_EQ(idle->marks.size(), 1U);

    // After midnight the next day's hours are read.
    clock.setNow(wall(november2 + 30));
    manager->updateStatusMode();
    settle();
    EXPECT_EQ(manager->nextDayMidnightTimeInterval, november2 + 86400);
    EXPECT_EQ(manager->storeOpenTime, november2 + 36000);
}

} // namespace
