// The push manager of stores whose computers are frozen between update windows, against the
// store-demo daemon's stand-in on the private bus scripted frozen or unlocked.
#include "app/updates/tests/PushTestSupport.h"

#include "app/updates/LegacyPushManager.h"

namespace push_tests {
namespace {

using vitrane::app::LegacyPushManager;
using namespace std::chrono_literals;

const std::string frozenWithUpdate
    = "Setting atLeastOnePendingUpdate to true as device is frozen serverHasUpdate=true videoHasExpired=false";
const std::string askingToUnlock = "Asking demod to unlock because there is an update to apply.";
const std::string freezing = "Telling demod that our update is complete and it may now lock/freeze the device.";

class LegacyPushManagerTest : public PushFixture {
protected:
    void SetUp() override
    {
        PushFixture::SetUp();
        // No update run comes in the middle of what a test looks at unless it asks for one.
        configure({{"MaximumUpdateDelayTimeInterval", 1'000'000}});
        legacy_ = std::make_shared<LegacyPushManager>(collaborators());
    }
    void TearDown() override
    {
        legacy_.reset();
        PushFixture::TearDown();
    }

    // A status check whose answer is the body, run until its outcome is handled.
    void check(const std::string& body)
    {
        server_.script("GET", "/api/v1/device/status", testsupport::ScriptedAnswer{.body = body});
        const auto before = session_->contentUpdateCheckDate();
        clock_.advance(1s);
        legacy_->verifyContentStatus();
        ASSERT_TRUE(waitUntil([&] { return session_->contentUpdateCheckDate() != before; }));
        testsupport::drainMainLoop();
    }
    std::size_t daemonMessages(const std::string& value) const { return daemon_->count("PricingMessage", value); }

    std::shared_ptr<LegacyPushManager> legacy_;
};

TEST_F(LegacyPushManagerTest, AFrozenComputerIsAskedToUnlockOnceUntilTheNextFreeze)
{
    check(R"({"configServerNotifyUUID":"C1"})");
    EXPECT_EQ(events(SystemEventType::info, frozenWithUpdate), 1u);
    EXPECT_EQ(flushes_, 1);
    advance(29s);
    EXPECT_EQ(events(SystemEventType::info, askingToUnlock), 0u) << "30 s after the flush";
    advance(1s);
    EXPECT_EQ(events(SystemEventType::info, askingToUnlock), 1u);
    ASSERT_TRUE(waitUntil([&] { return legacy_->hasAskedDemodToUpdate(); }));
    EXPECT_EQ(daemonMessages("PricingMessageRequestUpdate"), 1u);
    EXPECT_FALSE(legacy_->isAutoLockTimerRunning()) << "no quiet period while frozen";

    // Granted: not asked again, nor announced again, before the freeze.
    check(R"({"configServerNotifyUUID":"C2"})");
    advance(30s);
    EXPECT_EQ(events(SystemEventType::info, frozenWithUpdate), 1u);
    EXPECT_EQ(flushes_, 1);
    EXPECT_EQ(events(SystemEventType::info, askingToUnlock), 1u);

    legacy_->freeze();
    EXPECT_EQ(events(SystemEventType::info, freezing), 1u);
    EXPECT_FALSE(legacy_->atLeastOnePendingUpdate());
    ASSERT_TRUE(waitUntil([&] { return daemonMessages("PricingMessageUpdateComplete") == 1; }));
    check(R"({"configServerNotifyUUID":"C3"})");
    advance(30s);
    EXPECT_EQ(events(SystemEventType::info, frozenWithUpdate), 2u);
    EXPECT_EQ(events(SystemEventType::info, askingToUnlock), 2u) << "the next window is asked for again";
    EXPECT_TRUE(waitUntil([&] { return daemonMessages("PricingMessageRequestUpdate") == 2; }));
}

TEST_F(LegacyPushManagerTest, ExpiredVideosOnAFrozenComputerTakeTheFrozenPathAndStay)
{
    mode_ = StoreStatusMode::blackout;
    session_->setAttractLoopExpiryTimestamp(
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count());
    check("{}");
    EXPECT_EQ(
        events(SystemEventType::info,
            "Setting atLeastOnePendingUpdate to true as device is frozen serverHasUpdate=false videoHasExpired=true"),
        1u);
    EXPECT_EQ(videos_->deletions, 0) << "kept while frozen";
    EXPECT_EQ(flushes_, 1);

    // Unlocked, the cleanup runs as usual; nothing is asked of the daemon.
    frozen_ = false;
    check("{}");
    EXPECT_EQ(videos_->deletions, 1);
    EXPECT_EQ(flushes_, 1);
    EXPECT_EQ(daemonMessages("PricingMessageRequestUpdate"), 0u);
}

TEST_F(LegacyPushManagerTest, AnUpdateAppliedWhileFrozenIsKeptAndReportedOnceUnlocked)
{
    legacy_->completeUpdate("K1", ContentAssetID::package);
    EXPECT_EQ(
        events(SystemEventType::info, "Not posting packageServerNotifyUUID of K1 to server because device is frozen."),
        1u);
    EXPECT_EQ(deviceToken(ContentAssetID::package), "K1");
    EXPECT_EQ(legacy_->pendingPostTokens(), (PushManager::Map{{ContentAssetID::package, "K1"}}));
    legacy_->packageFlipDidFinish(true);
    EXPECT_FALSE(legacy_->isAutoLockTimerRunning()) << "no quiet period while frozen";
    testsupport::drainMainLoop();
    EXPECT_TRUE(postedStatuses().empty());

    frozen_ = false;
    check(R"({"packageServerNotifyUUID":"K1"})");
    ASSERT_TRUE(waitUntil([&] { return legacy_->pendingPostTokens().empty(); }));
    EXPECT_EQ(postedStatuses(), (std::vector<std::string>{"{\n  \"packageDeviceNotifyUUID\" : \"K1\"\n}"}));
    EXPECT_EQ(events(SystemEventType::info, "The push content tokens for package match at server: K1"), 1u);
    EXPECT_TRUE(legacy_->isAutoLockTimerRunning());
    EXPECT_EQ(log_->count("The push content tokens for package match at server: K1"), 0u)
        << "no lines of its own in the system log";
}

TEST_F(LegacyPushManagerTest, AnUnlockedComputerOpensAWindowReportsAtOnceAndFreezesAfterTheQuietPeriod)
{
    frozen_ = false;
    configure({{"MaximumUpdateDelayTimeInterval", 1}});
    server_.script("GET", "/api/v1/device/update/configuration",
        testsupport::ScriptedAnswer{.body = R"({"Environments":{"PROD":{"host":")" + server_.host() + R"("}}})"});
    check(R"({"configServerNotifyUUID":"C1"})");
    EXPECT_EQ(events(SystemEventType::info,
                  "There are updates to apply and device is unlocked. Asking demod to start an update."),
        1u);
    ASSERT_TRUE(waitUntil([&] {
        return events(SystemEventType::info, "Demod sendUpdateRequest returned success. Now starting the heartbeat.")
            == 1;
    }));
    EXPECT_TRUE(waitUntil([&] { return daemonMessages("PricingMessageHeartBeat") >= 1; })) << "the heartbeat runs";
    EXPECT_EQ(events(SystemEventType::info, frozenWithUpdate), 0u);

    advance(0s);
    ASSERT_TRUE(waitUntil([&] { return postedStatuses().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return legacy_->isAutoLockTimerRunning(); }));
    EXPECT_EQ(postedStatuses(), (std::vector<std::string>{"{\n  \"configDeviceNotifyUUID\" : \"C1\"\n}"}));
    EXPECT_EQ(events(SystemEventType::info, "The push content tokens for appConfig match at server: C1"), 1u);
    EXPECT_EQ(deviceToken(ContentAssetID::appConfig), "C1");

    advance(1799s);
    EXPECT_EQ(events(SystemEventType::info, freezing), 0u);
    advance(1s);
    EXPECT_EQ(events(SystemEventType::info, freezing), 1u);
    EXPECT_TRUE(waitUntil([&] { return daemonMessages("PricingMessageUpdateComplete") == 1; }));
    EXPECT_EQ(daemon_->count("RequestOperation", "preserveSecondPartyAppDataToShelter"), 0u);
    EXPECT_FALSE(fs::exists(packages() / "user-defaults.bin")) << "nothing is handed to persistent storage";
}

TEST_F(LegacyPushManagerTest, TheFactoryPicksTheManagerByTheStoresPersistence)
{
    EXPECT_TRUE(std::dynamic_pointer_cast<LegacyPushManager>(vitrane::app::makePushManager(false, collaborators())));
    const auto persistent = vitrane::app::makePushManager(true, collaborators());
    EXPECT_TRUE(std::dynamic_pointer_cast<PushManager>(persistent));
    EXPECT_FALSE(std::dynamic_pointer_cast<LegacyPushManager>(persistent));
}

} // namespace
} // namespace push_tests
