// The content check: what the status answer turns into pending updates, the random delay and
// the expired videos.
#include "app/updates/tests/PushTestSupport.h"

namespace push_tests {
namespace {

using vitrane::app::ContentStatusManager;
using Map = PushManager::Map;

ContentStatusManager::Outcome statusOf(Map server, std::vector<ContentAssetID> differing)
{
    return ContentStatusManager::Outcome::success(
        ContentStatusManager::Status{std::move(server), std::move(differing)});
}

class PushManagerTest : public PushFixture { };

TEST_F(PushManagerTest, ACheckRecordsTheDifferingKindsAndSchedulesThemOnce)
{
    mode_ = StoreStatusMode::blackout;
    session_->setSavedPlanogramID("PLANO-7");
    server_.script("GET", "/api/v1/device/status",
        testsupport::ScriptedAnswer{.body = R"({"packageServerNotifyUUID":"K1","pricingServerNotifyUUID":"P1",)"
                                            R"("storeHourServerNotifyUUID":"H1","configServerNotifyUUID":"C1",)"
                                            R"("secureConfigServerNotifyUUID":"S1","zmmServerNotifyUUID":"V1"})"});
    push_->verifyContentStatus();
    ASSERT_TRUE(waitUntil([&] { return push_->lastScheduledDelay().has_value(); }));
    EXPECT_EQ(push_->pendingUpdates(),
        (Map{{ContentAssetID::package, "K1"}, {ContentAssetID::storeHours, "H1"}, {ContentAssetID::appConfig, "C1"},
            {ContentAssetID::storeConfig, "S1"}, {ContentAssetID::video, "V1"}}))
        << "pricing goes when a package or video comes";
    const auto delay = *push_->lastScheduledDelay();
    EXPECT_LT(delay, 900u);
    EXPECT_EQ(events(SystemEventType::info, "Pending updates delayed for " + std::to_string(delay) + ".0 seconds"), 1u);
    EXPECT_EQ(
        log_->count(LogType::defaultType, "Pending updates delayed for " + std::to_string(delay) + ".0 seconds"), 1u);
    EXPECT_EQ(session_->pendingUpdateDate(), clock_.now() + std::chrono::seconds(delay));

    // New tokens of kinds already pending replace them without a new schedule.
    server_.script("GET", "/api/v1/device/status",
        testsupport::ScriptedAnswer{.body = R"({"packageServerNotifyUUID":"K2","zmmServerNotifyUUID":"V2"})"});
    push_->verifyContentStatus();
    ASSERT_TRUE(waitUntil([&] { return push_->pendingUpdates().at(ContentAssetID::video) == "V2"; }));
    EXPECT_EQ(push_->pendingUpdates().at(ContentAssetID::package), "K2");
    EXPECT_EQ(all_->countStartingWith("Pending updates delayed for "), 1u);
}

TEST_F(PushManagerTest, TheStoreModeTheSettingsAndThePlacementDecideWhatIsRecorded)
{
    struct Case {
        const char* name;
        StoreStatusMode mode;
        bool videoBlocked;
        bool placed;
        std::vector<ContentAssetID> differing;
        Map expected;
        std::vector<std::string> debugLines;
    };
    const Map server{{ContentAssetID::package, "K"}, {ContentAssetID::pricing, "P"}, {ContentAssetID::video, "V"}};
    const std::vector<Case> cases{
        {"package and pricing outside normal mode, placed", StoreStatusMode::quietHours, true, true,
            {ContentAssetID::package, ContentAssetID::pricing}, {{ContentAssetID::package, "K"}},
            {"Unknown content status - pricingServerNotifyUUID : P",
                "Unknown content status - zmmServerNotifyUUID : V"}},
        {"package and pricing outside normal mode, not placed", StoreStatusMode::blackout, true, false,
            {ContentAssetID::package, ContentAssetID::pricing}, {},
            {"Unknown content status - packageServerNotifyUUID : K"}},
        {"package blocked while the store is open", StoreStatusMode::normal, true, true,
            {ContentAssetID::package, ContentAssetID::pricing}, {{ContentAssetID::pricing, "P"}}, {}},
        {"video allowed while the store is open", StoreStatusMode::normal, false, true,
            {ContentAssetID::video, ContentAssetID::pricing}, {{ContentAssetID::video, "V"}}, {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        mode_ = item.mode;
        configure({{"ShouldBlockDownloadingVideoDuringStoreHours", item.videoBlocked}});
        if (item.placed)
            session_->setBootstrappedVitraneBundlePosition(3);
        else
            session_->setBootstrappedVitraneBundlePosition(std::nullopt);
        testsupport::LogRecorder recorder;
        auto push = makePushManager();
        push->handleContentStatus(statusOf(server, item.differing));
        EXPECT_EQ(push->pendingUpdates(), item.expected);
        const auto debug = recorder.messages(foundation::logging::Level::debug);
        for (const auto& line : item.debugLines)
            EXPECT_EQ(std::ranges::count(debug, line), 1) << line;
        EXPECT_EQ(push->isAutoUpdateTimerRunning(), !item.expected.empty());
    }
    EXPECT_EQ(events(SystemEventType::info, "Blocking download of packageServerNotifyUUID during store hours"), 1u);
    EXPECT_EQ(log_->count("Blocking download of packageServerNotifyUUID during store hours"), 1u);
}

TEST_F(PushManagerTest, TheDelayIsDrawnBelowTheMaximumAndAtLeastOneSecondIsAllowed)
{
    std::size_t runs = 0;
    for (const std::int64_t maximum : {1, 0, -5}) {
        SCOPED_TRACE(maximum);
        ++runs;
        configure({{"MaximumUpdateDelayTimeInterval", maximum}});
        lifecycle_->mode().administrationShown(); // the run cancels everything: nothing is fetched
        push_->handleContentStatus(statusOf({{ContentAssetID::storeHours, "H"}}, {ContentAssetID::storeHours}));
        EXPECT_EQ(push_->lastScheduledDelay(), 0u);
        EXPECT_EQ(events(SystemEventType::info, "Pending updates delayed for 0.0 seconds"), runs);
        advance(std::chrono::seconds(0));
        EXPECT_TRUE(push_->pendingUpdates().empty()) << "the run came at once";
        EXPECT_FALSE(session_->pendingUpdateDate()) << "removed by the run";
        EXPECT_EQ(
            events(SystemEventType::error, "All updates canceled. isNormalMode = false, isQuickViewInProgress = false"),
            runs);
    }
}

TEST_F(PushManagerTest, ExpiredVideosGoOnlyWhileTheStoreIsClosed)
{
    session_->setAttractLoopExpiryTimestamp(
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count() - 1);
    for (const auto mode : {StoreStatusMode::normal, StoreStatusMode::blackout, StoreStatusMode::quietHours}) {
        mode_ = mode;
        push_->deleteExpiredVideosIfNeeded();
    }
    EXPECT_EQ(videos_->deletions, 2);
    EXPECT_EQ(events(SystemEventType::info, "Deleting expired current videos"), 2u);

    // Not yet expired, or no expiry: nothing goes.
    session_->setAttractLoopExpiryTimestamp(
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count());
    push_->deleteExpiredVideosIfNeeded();
    session_->setAttractLoopExpiryTimestamp(std::nullopt);
    push_->deleteExpiredVideosIfNeeded();
    EXPECT_EQ(videos_->deletions, 2);
}

TEST_F(PushManagerTest, ACheckOutsideNormalModeWithoutAQuickViewAsksNothing)
{
    lifecycle_->mode().administrationShown();
    push_->verifyContentStatus();
    EXPECT_EQ(
        events(SystemEventType::error, "Verify status canceled. isNormalMode - false, isQuickViewInProgress - false"),
        1u);
    lifecycle_->mode().builderPreviewEntered();
    push_->verifyContentStatus();
    lifecycle_->mode().builderPreviewLeft();
    standard_->set("isPreviewingPackage", true);
    lifecycle_->mode().quickViewStarted();
    push_->verifyContentStatus();
    testsupport::drainMainLoop();
    EXPECT_TRUE(server_.requests("/api/v1/device/status").empty());

    // A quick view outside normal mode goes ahead.
    standard_->set("isPreviewingPackage", false);
    push_->verifyContentStatus();
    EXPECT_TRUE(server_.waitForRequests(1, "/api/v1/device/status"));
    EXPECT_EQ(all_->countStartingWith("Verify status canceled."), 1u);
    // The answer is handled before the test ends: no request outlives it.
    EXPECT_TRUE(waitUntil([&] { return session_->contentUpdateCheckDate().has_value(); }));
}

} // namespace
} // namespace push_tests
