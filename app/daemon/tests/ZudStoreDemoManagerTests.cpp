#include "app/daemon/ZudStoreDemoManager.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/daemon/DaemonTransport.h"
#include "app/daemon/tests/DaemonTestSupport.h"
#include "platform/time/Clock.h"
#include "testsupport/DBusStandIn.h"
#include "testsupport/DeviceManagementStandIn.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

namespace {

using vitrane::app::DaemonService;
using vitrane::app::DaemonTransport;
using vitrane::app::ZudManagementType;
using vitrane::app::ZudStoreDemoManager;
using vitrane::app::ZudStoreDemoManagerError;
using Stand = testsupport::DeviceManagementStandIn;
using Type = foundation::logging::SystemLog::Type;

// A daemon that answers every query true, grants updates as `grant` says and preserves as told.
Stand::Reply daemonReply(const Stand::Message& message, const std::string& grant, Stand::Reply preserve)
{
    if (!message.text("QueryDeviceInfo").empty())
        return Stand::Reply::dictionary({{"QueryDeviceInfoResult", true}, {message.text("QueryDeviceInfo"), true}});
    if (message.text("PricingMessage") == "PricingMessageRequestUpdate")
        return grant.empty() ? Stand::Reply::dictionary({}) : Stand::Reply::dictionary({{"PLNResult", grant}});
    if (!message.text("RequestOperation").empty())
        return preserve;
    return Stand::Reply::dictionary({});
}

class ZudStoreDemoManagerTests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(testsupport::DBusStandIn::sessionBusAddress().empty()); }

    std::shared_ptr<ZudStoreDemoManager> makeManager()
    {
        const auto bus = testsupport::DBusStandIn::sessionBusAddress();
        return ZudStoreDemoManager::make({DaemonTransport::bus(DaemonService::storeDemoDaemon(), bus),
            DaemonTransport::bus(DaemonService::quib(), bus), documents_.path() / "Vitrane é"});
    }

    std::unique_ptr<Stand> startDaemon(
        std::string grant = "YES", Stand::Reply preserve = Stand::Reply::dictionary({{"Result", true}}))
    {
        auto daemon = Stand::storeDemoDaemon(
            [grant, preserve](const Stand::Message& message) { return daemonReply(message, grant, preserve); });
        EXPECT_TRUE(daemon->start());
        return daemon;
    }

    daemon_tests::ScopedRecordingLog log_{std::string(ZudStoreDemoManager::logCategory)};
    testsupport::TempFolder documents_{"zud-documents"};
};

TEST_F(ZudStoreDemoManagerTests, NothingOnTheBusIsUnmanaged)
{
    auto manager = makeManager();
    EXPECT_EQ(manager->type(), ZudManagementType::none);
    EXPECT_EQ(log_->count(Type::defaultType, "Did not find Quib or SARVO"), 1u);
    EXPECT_FALSE(manager->isLocked());
    EXPECT_FALSE(manager->isManaged());

    std::optional<bool> answer;
    manager->sendUpdateRequest([&](bool granted) { answer = granted; });
    ASSERT_TRUE(answer.has_value()) << "answered at once, on the caller's thread";
    EXPECT_FALSE(*answer);

    const auto outcome = manager->preserveAppDataToPersistentStorage();
    ASSERT_TRUE(outcome.isFailure());
    EXPECT_EQ(outcome.failureError(), ZudStoreDemoManagerError::notManagedWithSarvo);
    EXPECT_EQ(vitrane::app::code(*outcome.failureError()), 1);
    EXPECT_EQ(manager->persistentStorageAppDataFolderPath(),
        (documents_.path() / "Vitrane é" / "PLNPersistentData").string());
}

TEST_F(ZudStoreDemoManagerTests, TheDaemonWinsAndTheSecondServiceIsNeverAsked)
{
    auto daemon = startDaemon();
    auto quib = Stand::quib("locked");
    ASSERT_TRUE(quib->start());
    auto manager = makeManager();
    EXPECT_EQ(manager->type(), ZudManagementType::sarvo);
    EXPECT_EQ(log_->count("Using SARVO"), 1u);
    EXPECT_TRUE(manager->isLocked());
    EXPECT_TRUE(manager->isManaged());
    EXPECT_TRUE(quib->messages().empty());
    EXPECT_EQ(daemon->count("QueryDeviceInfo", "PLNDemoDeviceFrozen"), 2u) << "the probe and the query";
    EXPECT_EQ(daemon->count("QueryDeviceInfo", "PLNDemoDeviceManaged"), 1u);
}

TEST_F(ZudStoreDemoManagerTests, AQueryTheDaemonDoesNotConfirmIsFalse)
{
    auto daemon = Stand::storeDemoDaemon([](const Stand::Message& message) {
        // Answered, but without the confirmation; the managed query not at all.
        if (message.text("QueryDeviceInfo") == "PLNDemoDeviceFrozen")
            return Stand::Reply::dictionary({{"PLNDemoDeviceFrozen", true}});
        return Stand::Reply::error();
    });
    ASSERT_TRUE(daemon->start());
    auto manager = makeManager();
    EXPECT_EQ(manager->type(), ZudManagementType::sarvo);
    EXPECT_FALSE(manager->isLocked());
    EXPECT_FALSE(manager->isManaged());
}

TEST_F(ZudStoreDemoManagerTests, TheSecondServiceAloneManagesWithoutAQuery)
{
    struct Case {
        std::string status;
        bool locked;
        bool logged;
    };
    std::size_t made = 0;
    for (const auto& [status, locked, logged] : std::vector<Case>{
             {"locked", true, false}, {"unlocked", false, false}, {"", false, true}, {"Locked", false, true}}) {
        SCOPED_TRACE(status);
        ++made;
        auto quib = Stand::quib(status);
        ASSERT_TRUE(quib->start());
        auto manager = makeManager();
        EXPECT_EQ(manager->type(), ZudManagementType::quib);
        EXPECT_EQ(log_->count("Using Quib"), made);
        const auto asked = quib->messages().size();
        EXPECT_TRUE(manager->isManaged());
        EXPECT_EQ(quib->messages().size(), asked) << "managed is answered without a message";
        const auto before = log_->count(Type::error, "Unknown response in isQuibLocked: '" + status + "'");
        EXPECT_EQ(manager->isLocked(), locked);
        EXPECT_EQ(
            log_->count(Type::error, "Unknown response in isQuibLocked: '" + status + "'"), before + (logged ? 1 : 0));
        EXPECT_EQ(quib->messages().size(), asked + 1);

        // Update requests and preservation are the daemon's alone.
        std::optional<bool> answer;
        manager->sendUpdateRequest([&](bool granted) { answer = granted; });
        EXPECT_EQ(answer, std::optional<bool>(false));
        EXPECT_EQ(manager->preserveAppDataToPersistentStorage().failureError(),
            ZudStoreDemoManagerError::notManagedWithSarvo);
        manager.reset();
        quib->leave();
    }
}

TEST_F(ZudStoreDemoManagerTests, OneUpdateWindowAtATimeAndOnlyYesGrants)
{
    struct Case {
        std::string grant;
        bool granted;
    };
    for (const auto& [grant, granted] : std::vector<Case>{{"YES", true}, {"NO", false}, {"yes", false}, {"", false}}) {
        SCOPED_TRACE(grant);
        auto daemon = startDaemon(grant);
        auto manager = makeManager();
        std::atomic<int> answers = 0;
        std::atomic<bool> answer = !granted;
        manager->sendUpdateRequest([&](bool value) {
            answer = value;
            ++answers;
        });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers == 1; }));
        EXPECT_EQ(answer, granted);
        EXPECT_FALSE(manager->sarvoUpdateCompleted());

        // Dropped, also after a refusal: nothing is sent and the handler never hears back.
        manager->sendUpdateRequest([&](bool) { ++answers; });
        manager->isManaged(); // a round trip after the dropped request
        EXPECT_EQ(daemon->count("PricingMessage", "PricingMessageRequestUpdate"), 1u);

        manager->sendUpdateCompleteRequest();
        EXPECT_TRUE(manager->sarvoUpdateCompleted());
        ASSERT_TRUE(daemon->waitForMessages(daemon->messages().size()));
        manager->sendUpdateRequest([&](bool) { ++answers; });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers == 2; }));
        EXPECT_EQ(daemon->count("PricingMessage", "PricingMessageRequestUpdate"), 2u);
        EXPECT_TRUE(daemon->waitForMessages(daemon->messages().size()));
        EXPECT_EQ(daemon->count("PricingMessage", "PricingMessageUpdateComplete"), 1u);
    }
}

TEST_F(ZudStoreDemoManagerTests, AReplyThatIsNoDictionaryRefusesTheUpdate)
{
    auto daemon = startDaemon();
    auto manager = makeManager();
    daemon->setScript([](const Stand::Message&) { return Stand::Reply::otherType(); });
    std::atomic<int> answers = 0;
    std::atomic<bool> answer = true;
    manager->sendUpdateRequest([&](bool value) {
        answer = value;
        ++answers;
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers == 1; }));
    EXPECT_FALSE(answer);
    EXPECT_EQ(log_->count(Type::error, "SARVO unexpected response type"), 1u);
}

TEST_F(ZudStoreDemoManagerTests, TheHeartbeatRunsEveryMinuteUntilTheWindowCloses)
{
    auto daemon = startDaemon();
    auto manager = makeManager();
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    const auto heartbeats = [&] {
        manager->isLocked(); // a round trip: the one-way messages before it have arrived
        return daemon->count("PricingMessage", "PricingMessageHeartBeat");
    };

    std::atomic<int> answers = 0;
    manager->sendUpdateRequest([&](bool) { ++answers; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers == 1; }));

    manager->startSendingHeartbeat();
    manager->startSendingHeartbeat();
    EXPECT_EQ(heartbeats(), 1u) << "one at once, one timer";
    EXPECT_EQ(manager->sarvoHeartbeatCounter(), 1);

    clock.advance(std::chrono::seconds(59));
    testsupport::drainMainLoop();
    EXPECT_EQ(heartbeats(), 1u);
    clock.advance(std::chrono::seconds(1));
    testsupport::drainMainLoop();
    EXPECT_EQ(heartbeats(), 2u);

    // Watching while it runs changes nothing: the next tick still sends.
    manager->validateHeartbeat();
    clock.advance(std::chrono::seconds(60));
    testsupport::drainMainLoop();
    EXPECT_EQ(heartbeats(), 3u);
    EXPECT_EQ(daemon->count("QueryDeviceInfo", "PLNDemoDeviceFrozen"), 5u) << "no lock query from a watching tick";

    manager->sendUpdateCompleteRequest();
    clock.advance(std::chrono::seconds(60));
    testsupport::drainMainLoop();
    EXPECT_EQ(heartbeats(), 3u) << "the first tick after completion stops without sending";
    EXPECT_EQ(manager->sarvoHeartbeatCounter(), 0);
    EXPECT_FALSE(manager->hasHeartbeatTimer());
    EXPECT_EQ(log_->count("SARVO Stopping update heartbeat"), 1u);
    clock.advance(std::chrono::seconds(600));
    testsupport::drainMainLoop();
    EXPECT_EQ(heartbeats(), 3u);
}

TEST_F(ZudStoreDemoManagerTests, WatchingSendsOnlyWhileUnlockedAndRequested)
{
    bool frozen = true;
    std::mutex frozenMutex;
    auto daemon = Stand::storeDemoDaemon([&](const Stand::Message& message) {
        if (message.text("QueryDeviceInfo") == "PLNDemoDeviceFrozen") {
            std::lock_guard lock(frozenMutex);
            return Stand::Reply::dictionary({{"QueryDeviceInfoResult", true}, {"PLNDemoDeviceFrozen", frozen}});
        }
        return Stand::Reply::dictionary({{"PLNResult", std::string("YES")}});
    });
    ASSERT_TRUE(daemon->start());
    auto manager = makeManager();
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    std::atomic<int> answers = 0;
    manager->sendUpdateRequest([&](bool) { ++answers; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers == 1; }));

    manager->validateHeartbeat();
    EXPECT_EQ(manager->sarvoHeartbeatCounter(), 0);
    EXPECT_TRUE(manager->hasHeartbeatTimer());
    clock.advance(std::chrono::seconds(60));
    testsupport::drainMainLoop();
    EXPECT_EQ(log_->count(Type::debug, "SARVO Device is locked. Not sending heatbeat."), 1u);
    {
        std::lock_guard lock(frozenMutex);
        frozen = false;
    }
    clock.advance(std::chrono::seconds(60));
    testsupport::drainMainLoop();
    manager->isManaged();
    EXPECT_EQ(daemon->count("PricingMessage", "PricingMessageHeartBeat"), 1u);

    manager->sendUpdateCompleteRequest();
    clock.advance(std::chrono::seconds(60));
    testsupport::drainMainLoop();
    EXPECT_FALSE(manager->hasHeartbeatTimer());
    manager->isManaged();
    EXPECT_EQ(daemon->count("PricingMessage", "PricingMessageHeartBeat"), 1u);
}

TEST_F(ZudStoreDemoManagerTests, PreservationSendsThePlainFolderPathAndReadsTheResult)
{
    struct Case {
        std::string name;
        Stand::Reply reply;
        std::optional<ZudStoreDemoManagerError> error;
        std::string line;
    };
    const std::vector<Case> cases{
        {"saved", Stand::Reply::dictionary({{"Result", true}}), std::nullopt,
            "SARVO successfully saved to persistent storage"},
        {"refused, no message", Stand::Reply::dictionary({{"Result", false}}), ZudStoreDemoManagerError::unknownError,
            "SARVO persist data error message Unknown"},
        {"refused", Stand::Reply::dictionary({{"Result", false}, {"ErrorMsg", std::string("disk full")}}),
            ZudStoreDemoManagerError::unknownError, "SARVO persist data error message disk full"},
        {"no dictionary", Stand::Reply::otherType(), ZudStoreDemoManagerError::unknownError,
            "SARVO saving to persistent storage error: "
                + vitrane::app::description(ZudStoreDemoManagerError::unknownError)},
    };
    for (const auto& [name, reply, error, line] : cases) {
        SCOPED_TRACE(name);
        auto daemon = startDaemon("YES", reply);
        auto manager = makeManager();
        const auto outcome = manager->preserveAppDataToPersistentStorage();
        EXPECT_EQ(outcome.isFailure(), error.has_value());
        if (error) {
            EXPECT_EQ(outcome.failureError(), *error);
        }
        EXPECT_GE(log_->count(line), 1u);

        const auto messages = daemon->messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().text("RequestOperation"), "preserveSecondPartyAppDataToShelter");
        // The folder as a path, not percent-encoded ("Vitrane%20%C3%A9").
        EXPECT_EQ(messages.back().text("SourcePath"), (documents_.path() / "Vitrane é" / "PLNPersistentData").string());
        manager.reset();
        daemon->leave();
    }
}

TEST_F(ZudStoreDemoManagerTests, TheDaemonLeavingEndsEverythingWithoutReconnecting)
{
    auto daemon = startDaemon();
    auto manager = makeManager();
    ASSERT_EQ(manager->type(), ZudManagementType::sarvo);
    daemon->leave();
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return log_->count(Type::error, "SARVO event is XPC_ERROR_CONNECTION_INVALID") == 1; }));

    auto back = startDaemon();
    EXPECT_FALSE(manager->isLocked());
    EXPECT_FALSE(manager->isManaged());
    const auto outcome = manager->preserveAppDataToPersistentStorage();
    ASSERT_TRUE(outcome.isFailure());
    EXPECT_EQ(outcome.failureError(), ZudStoreDemoManagerError::connectionInvalid);
    int answers = 0;
    manager->sendUpdateRequest([&](bool) { ++answers; });
    manager->sendUpdateCompleteRequest();
    manager->startSendingHeartbeat();
    testsupport::drainMainLoop();
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(manager->type(), ZudManagementType::sarvo) << "the type stays";
    EXPECT_TRUE(back->messages().empty()) << "no reconnection to a new owner";
}

TEST_F(ZudStoreDemoManagerTests, AQueryMeetingTheDaemonGoneClearsTheConnection)
{
    auto daemon = startDaemon();
    auto manager = makeManager();
    manager->isLocked();
    daemon->leave();
    // Whichever comes first, the event or the failed query, the connection is gone.
    EXPECT_FALSE(manager->isManaged());
    EXPECT_EQ(
        manager->preserveAppDataToPersistentStorage().failureError(), ZudStoreDemoManagerError::connectionInvalid);
}

} // namespace
