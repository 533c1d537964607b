#include "app/daemon/QVADemodManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>

#include "app/daemon/DaemonTransport.h"
#include "app/daemon/tests/DaemonTestSupport.h"
#include "testsupport/DeviceManagementStandIn.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

namespace {

using vitrane::app::DaemonService;
using vitrane::app::DaemonTransport;
using vitrane::app::QVADemodManager;
using vitrane::app::ZudStoreDemoManager;
using vitrane::ui::SystemEventType;
using FacadeStand = testsupport::DeviceManagementStandIn;

// The facade over a shared manager made on the private bus, with the documents folder given.
class QVADemodManagerTests : public ::testing::Test {
protected:
    void install()
    {
        const auto& bus = bus_.address();
        previous_ = ZudStoreDemoManager::setShared(
            ZudStoreDemoManager::make({DaemonTransport::bus(DaemonService::storeDemoDaemon(), bus),
                DaemonTransport::bus(DaemonService::quib(), bus), documents_.path()}));
    }
    void TearDown() override { ZudStoreDemoManager::setShared(previous_); }

    daemon_tests::OwnBus bus_;
    std::shared_ptr<daemon_tests::SystemEventRecorder> events_ = daemon_tests::SystemEventRecorder::install();
    testsupport::TempFolder documents_{"demod-documents"};
    std::shared_ptr<ZudStoreDemoManager> previous_;
};

TEST_F(QVADemodManagerTests, ForwardsToTheSharedManagerAndAnnouncesItsSteps)
{
    auto daemon = FacadeStand::storeDemoDaemon([](const FacadeStand::Message& message) {
        if (!message.text("QueryDeviceInfo").empty())
            return FacadeStand::Reply::dictionary(
                {{"QueryDeviceInfoResult", true}, {message.text("QueryDeviceInfo"), true}});
        return FacadeStand::Reply::dictionary({{"PLNResult", std::string("YES")}});
    });
    ASSERT_TRUE(daemon->start(bus_.address()));
    install();
    QVADemodManager demod;
    EXPECT_EQ(events_->count(SystemEventType::info, "QVADemodManager = <QVZudStoreDemoManager: type=sarvo>"), 1u);
    EXPECT_TRUE(QVADemodManager::shouldSupportFreezing());
    EXPECT_TRUE(demod.isManaged());
    EXPECT_TRUE(demod.isFrozen());
    EXPECT_EQ(demod.getAppDataFolderPath().value(), (documents_.path() / "PLNPersistentData").string());

    std::atomic<int> answers = 0;
    std::atomic<bool> success = false;
    demod.sendUpdateRequest([&](bool granted, std::optional<vitrane::app::ZudStoreDemoManagerError> error) {
        success = granted && !error;
        ++answers;
    });
    EXPECT_EQ(events_->count(SystemEventType::info, "QVADemodManager - sendUpdateRequest"), 1u);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers == 1; }));
    EXPECT_TRUE(success);

    demod.startSendingHeartbeat();
    EXPECT_EQ(events_->count(SystemEventType::info, "QVADemodManager - startSendingHeartbeat"), 0u)
        << "on the main queue, later";
    ASSERT_TRUE(
        testsupport::runMainLoopUntil([&] { return ZudStoreDemoManager::shared()->sarvoHeartbeatCounter() == 1; }));
    EXPECT_EQ(events_->count(SystemEventType::info, "QVADemodManager - startSendingHeartbeat"), 1u);

    bool called = false;
    demod.sendUpdateCompleteRequest([&](bool, auto) { called = true; });
    EXPECT_EQ(events_->count(SystemEventType::info, "QVADemodManager - sendUpdateCompleteRequest"), 1u);
    EXPECT_TRUE(ZudStoreDemoManager::shared()->sarvoUpdateCompleted());
    testsupport::drainMainLoop();
    EXPECT_FALSE(called) << "its block is never called";
}

TEST_F(QVADemodManagerTests, AComputerWithoutServicesIsUnmanagedWithTheSameFolder)
{
    install();
    QVADemodManager demod;
    EXPECT_EQ(events_->count(SystemEventType::info, "QVADemodManager = <QVZudStoreDemoManager: type=none>"), 1u);
    EXPECT_FALSE(demod.isManaged());
    EXPECT_FALSE(demod.isFrozen());
    EXPECT_EQ(demod.getAppDataFolderPath().value(), (documents_.path() / "PLNPersistentData").string());
    EXPECT_EQ(demod.preserveAppDataToPersistentStorage().failureError(),
        vitrane::app::ZudStoreDemoManagerError::notManagedWithSarvo);
}

TEST(DaemonTransportTests, AServiceMissingOrLeavingIsAnInvalidConnection)
{
    daemon_tests::OwnBus ownBus;
    const auto& bus = ownBus.address();
    std::atomic<int> events = 0;
    auto missing = DaemonTransport::bus(DaemonService::storeDemoDaemon(), bus);
    missing->setEventHandler([&](DaemonTransport::Event) { ++events; });
    missing->resume();
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return events == 1; }));
    EXPECT_EQ(missing->sendWithReplySync({}).kind, vitrane::app::DaemonReply::Kind::connectionInvalid);

    auto daemon = FacadeStand::storeDemoDaemon([](const FacadeStand::Message&) {
        return FacadeStand::Reply::dictionary({{"Echo", true}});
    });
    ASSERT_TRUE(daemon->start(bus));
    auto present = DaemonTransport::bus(DaemonService::storeDemoDaemon(), bus);
    present->setEventHandler([&](DaemonTransport::Event) { ++events; });
    present->resume();
    const auto reply = present->sendWithReplySync(vitrane::app::DaemonMessage({{"Key", std::string("value")}}));
    ASSERT_TRUE(reply.isDictionary());
    EXPECT_TRUE(reply.message.boolean("Echo"));
    EXPECT_EQ(daemon->messages().at(0).text("Key"), "value");
    daemon->leave();
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return events == 2; }));
}

TEST(DaemonTransportTests, RepliesStillDueWhenTheTransportGoesEndAsAnInvalidConnection)
{
    daemon_tests::OwnBus ownBus;
    const auto& bus = ownBus.address();
    // The service holds its first answer until the test ends, so every call stays unanswered.
    auto gate = std::make_shared<std::latch>(1);
    auto daemon = FacadeStand::storeDemoDaemon([gate](const FacadeStand::Message&) {
        gate->wait();
        return FacadeStand::Reply::dictionary({});
    });
    // Opened however the test ends, before the service goes.
    struct Opener {
        std::shared_ptr<std::latch> gate;
        ~Opener() { gate->count_down(); }
    } opener{gate};
    ASSERT_TRUE(daemon->start(bus));
    constexpr int transports = 20;
    constexpr int callsEach = 3;
    // Held by the handlers too: a transport may end on its own thread after its last holder here
    // let go.
    struct Answers {
        std::atomic<int> invalid = 0;
        std::atomic<int> other = 0;
    };
    auto answers = std::make_shared<Answers>();
    for (int round = 0; round < transports; ++round) {
        auto transport = DaemonTransport::bus(DaemonService::storeDemoDaemon(), bus);
        transport->resume();
        for (int call = 0; call < callsEach; ++call)
            transport->sendWithReply({}, [answers](vitrane::app::DaemonReply reply) {
                ++(reply.kind == vitrane::app::DaemonReply::Kind::connectionInvalid ? answers->invalid
                                                                                    : answers->other);
            });
        if (round == 0)
            ASSERT_TRUE(daemon->waitForMessages(1));
        transport.reset();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers->invalid == (round + 1) * callsEach; }))
            << "each handler once, once the transport is gone: " << answers->invalid;
    }
    EXPECT_EQ(answers->other, 0);
}

} // namespace
