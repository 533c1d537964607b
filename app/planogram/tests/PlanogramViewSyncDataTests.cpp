// The planogram sync model over a scripted Bluetooth central, a scripted peer transport and the
// test content server.
#include <gtest/gtest.h>

#include "app/planogram/PlanogramDemoContent.h"
#include "app/planogram/PlanogramViewSyncData.h"
#include "app/planogram/SKRMultipeerSession.h"
#include "app/planogram/tests/PlanogramTestSupport.h"
#include "platform/time/Clock.h"

using vitrane::app::PlanogramViewSyncData;
using vitrane::app::PlanoState;
using vitrane::app::PlanoSyncError;
using namespace std::chrono_literals;

namespace {

using planogram_tests::syncPath;

using planogram_tests::BeamingCentral;
using planogram_tests::RecordingPeerService;

class PlanogramSyncTest : public planogram_tests::PlanogramFixture {
protected:
    void SetUp() override
    {
        PlanogramFixture::SetUp();
        standard_->set("storeNumber", std::string("R123"));
        model_ = make();
    }
    void TearDown() override
    {
        model_.reset();
        testsupport::drainMainLoop();
        PlanogramFixture::TearDown();
    }

    std::shared_ptr<PlanogramViewSyncData> make()
    {
        PlanogramViewSyncData::Collaborators collaborators;
        collaborators.session = session_;
        collaborators.makeSettings = [] { return std::shared_ptr<vitrane::app::PlanogramDemoContent>(); };
        collaborators.makeCommunicator = [this] {
            return vitrane::app::SKRBluetoothCommunicator::make(
                [this](auto delegate, const platform::DispatchQueue& queue) {
                    auto made = std::make_unique<BeamingCentral>(std::move(delegate), queue);
                    central_ = made.get();
                    return made;
                },
                [](auto, const platform::DispatchQueue&) {
                    return std::unique_ptr<platform::bluetooth::PeripheralManager>();
                });
        };
        collaborators.makePeerSession = [this] {
            return vitrane::app::SKRMultipeerSession::initAsAdvertiserWithDiscoveryInfo(
                {}, [this](platform::peers::PeerServiceOptions, auto delegate) {
                    auto made = std::make_unique<RecordingPeerService>(std::move(delegate));
                    peers_ = made.get();
                    return made;
                });
        };
        collaborators.startRegistration = [this](bool isRetry) { registrations_.push_back(isRetry); };
        collaborators.productRequests = productRequests();
        return PlanogramViewSyncData::make(std::move(collaborators));
    }

    // Runs the main loop until the model's details request has answered.
    void waitForAnswer()
    {
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return model_->planogramDetailsDidRespond(); }, std::chrono::seconds(30)));
        testsupport::drainMainLoop();
    }
    void beam(const std::string& identifier, const testsupport::ScriptedAnswer& answer)
    {
        server_.script("GET", syncPath, answer);
        model_->receiveBeamedPlanogramID(identifier);
        waitForAnswer();
    }

    platform::ManualClock clock_;
    platform::ScopedClock scopedClock_{clock_};
    BeamingCentral* central_ = nullptr;
    RecordingPeerService* peers_ = nullptr;
    std::vector<bool> registrations_;
    std::shared_ptr<PlanogramViewSyncData> model_;
};

TEST_F(PlanogramSyncTest, StartsListeningAtTheThresholdWithoutAdvertising)
{
    ASSERT_TRUE(central_ && peers_);
    EXPECT_EQ(model_->bluetoothCommunicator()->minimumRSSI(), -32);
    EXPECT_EQ(central_->calls(), std::vector<std::string>{"scan"});
    EXPECT_TRUE(peers_->calls.empty());
    EXPECT_EQ(model_->syncState.get(), PlanoState::holdPlanoDeviceNearby);
    EXPECT_EQ(model_->bluetoothCommunicator()->listeningDelegate(), model_);
    EXPECT_FALSE(model_->settings());
}

TEST_F(PlanogramSyncTest, ABeamStopsListeningAsksTheServerAndAdvertisesForTenSeconds)
{
    server_.script(
        "GET", syncPath, testsupport::ScriptedAnswer{.body = planogram_tests::productSetBody("0123"), .held = true});
    central_->beamed = "0123";
    central_->tabletNearby();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return model_->syncState.get() == PlanoState::beaming; }));
    EXPECT_EQ(central_->count("stopScan"), 1u);
    EXPECT_EQ(model_->planogramID, "0123");
    EXPECT_EQ(peers_->calls, std::vector<std::string>{"advertise"});
    ASSERT_TRUE(server_.waitForRequests(1, syncPath));
    server_.release("GET", syncPath);
    waitForAnswer();
    const auto requests = server_.requests(syncPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter("planoID"), "0123");
    EXPECT_EQ(model_->syncState.get(), PlanoState::done);

    clock_.advance(9s);
    testsupport::drainMainLoop();
    EXPECT_EQ(peers_->calls, std::vector<std::string>{"advertise"});
    EXPECT_FALSE(model_->planogramImageDidRespond());
    clock_.advance(1s);
    testsupport::drainMainLoop();
    EXPECT_EQ(peers_->calls, (std::vector<std::string>{"advertise", "stopAdvertising", "disconnect"}));
    EXPECT_TRUE(model_->planogramImageDidRespond());
    EXPECT_EQ(model_->syncState.get(), PlanoState::done);
}

TEST_F(PlanogramSyncTest, AZeroByteBeamListensAgainAndChangesNothingElse)
{
    central_->beamed = "";
    central_->tabletNearby();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return central_->count("scan") == 2; }));
    EXPECT_EQ(central_->calls(), (std::vector<std::string>{"scan", "stopScan", "scan"}));
    EXPECT_EQ(model_->syncState.get(), PlanoState::holdPlanoDeviceNearby);
    EXPECT_TRUE(peers_->calls.empty());
    EXPECT_TRUE(server_.requests(syncPath).empty());
    EXPECT_FALSE(peers_->invitation(""));
}

TEST_F(PlanogramSyncTest, AnswersSetTheStateTheProductsAndTheError)
{
    struct Row {
        const char* name;
        testsupport::ScriptedAnswer answer;
        PlanoState state;
        bool hasSet;
        bool failed;
    };
    const std::vector<Row> rows{
        {"product set", {.body = planogram_tests::productSetBody("SERVER-ID")}, PlanoState::done, true, false},
        {"no product set", {.body = R"({"heroProduct":1})"}, PlanoState::done, false, false},
        {"no content", {.status = 204, .contentType = ""}, PlanoState::done, false, false},
        {"not found", {.status = 404}, PlanoState::holdPlanoDeviceNearby, false, true},
        {"dropped", {.body = "{}", .dropConnection = true}, PlanoState::holdPlanoDeviceNearby, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto scans = central_->count("scan");
        beam("P-42", row.answer);
        EXPECT_EQ(model_->syncState.get(), row.state);
        EXPECT_EQ(model_->selectedProductSet().has_value(), row.hasSet);
        EXPECT_EQ(model_->heroProduct().has_value(), row.hasSet);
        EXPECT_EQ(model_->otherProducts().has_value(), row.hasSet);
        EXPECT_EQ(model_->isLindrelBundleType().has_value(), row.hasSet);
        if (row.hasSet) {
            EXPECT_EQ(model_->selectedProductSet()->planogramID, "P-42");
            EXPECT_EQ(model_->heroProduct()->partNumber, "HERO1");
            ASSERT_EQ(model_->otherProducts()->size(), 1u);
            EXPECT_EQ(model_->otherProducts()->front().partNumber, "ACC1");
            EXPECT_EQ(model_->isLindrelBundleType(), true);
        }
        if (row.failed) {
            EXPECT_EQ(model_->planogramErrorMessage(), "Unknown error");
            EXPECT_EQ(model_->planoError(), PlanoSyncError::retry);
            EXPECT_EQ(central_->count("scan"), scans + 1);
        } else {
            EXPECT_EQ(model_->planogramErrorMessage(), std::nullopt);
            EXPECT_EQ(model_->planoError(), std::nullopt);
        }
    }
}

TEST_F(PlanogramSyncTest, AFailureWhileWaitingStillListensAgainAndClearingTheMessageKeepsTheState)
{
    server_.script("GET", syncPath, testsupport::ScriptedAnswer{.status = 404});
    model_->requestPlanogramDetails("777");
    waitForAnswer();
    EXPECT_EQ(central_->calls(), (std::vector<std::string>{"scan", "scan"}));
    EXPECT_EQ(model_->planoError(), PlanoSyncError::retry);
    model_->setPlanogramErrorMessage(std::nullopt);
    EXPECT_EQ(model_->planoError(), std::nullopt);
    EXPECT_EQ(model_->syncState.get(), PlanoState::holdPlanoDeviceNearby);
    EXPECT_EQ(central_->count("scan"), 2u);

    beam("777", testsupport::ScriptedAnswer{.body = planogram_tests::productSetBody("777")});
    ASSERT_EQ(model_->syncState.get(), PlanoState::done);
    model_->setPlanogramErrorMessage(std::nullopt);
    EXPECT_EQ(model_->syncState.get(), PlanoState::done);
}

TEST_F(PlanogramSyncTest, TheInvitationFilterAcceptsOnlyTheBeamedIdentifier)
{
    EXPECT_FALSE(peers_->invitation("0123"));
    EXPECT_FALSE(model_->acceptsInvitation(std::nullopt));
    beam("0123", testsupport::ScriptedAnswer{.body = planogram_tests::productSetBody("0123")});
    EXPECT_FALSE(model_->acceptsInvitation(std::nullopt));
    EXPECT_FALSE(peers_->invitation("0124"));
    EXPECT_FALSE(peers_->invitation(""));
    EXPECT_TRUE(peers_->invitation("0123"));
}

TEST_F(PlanogramSyncTest, RegisteringWithASetStartsOneFirstRegistrationWithoutOneOnlyTheSessionChanges)
{
    vitrane::core::Store store;
    store.storeNumber = "R777";
    model_->registerStore(store);
    EXPECT_TRUE(registrations_.empty());
    ASSERT_TRUE(session_->selectedStore.get());
    EXPECT_EQ(session_->selectedStore.get()->storeNumber, "R777");
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "R777");
    EXPECT_FALSE(session_->selectedProductSet.get());

    beam("P-9", testsupport::ScriptedAnswer{.body = planogram_tests::productSetBody("other")});
    model_->registerStore(store);
    EXPECT_EQ(registrations_, std::vector<bool>{false});
    ASSERT_TRUE(session_->selectedProductSet.get());
    EXPECT_EQ(session_->selectedPlanogramID, "P-9");
    EXPECT_EQ(session_->selectedPackageID, "PKG-9");
}

TEST_F(PlanogramSyncTest, OnlyTheLatestRequestIsAppliedAndANewOneClearsTheLastAnswer)
{
    beam("A", testsupport::ScriptedAnswer{.body = planogram_tests::productSetBody("A")});
    ASSERT_EQ(model_->syncState.get(), PlanoState::done);

    // B is held at the server; the stale flags of A must not make it look done.
    server_.clearRequests();
    server_.script("GET", syncPath,
        {testsupport::ScriptedAnswer{.status = 404, .held = true},
            testsupport::ScriptedAnswer{.body = planogram_tests::productSetBody("C")}});
    model_->receiveBeamedPlanogramID("B");
    EXPECT_EQ(model_->syncState.get(), PlanoState::beaming);
    EXPECT_FALSE(model_->planogramDetailsDidRespond());
    EXPECT_FALSE(model_->selectedProductSet());
    EXPECT_FALSE(model_->heroProduct());
    model_->peerSearchFinished();
    EXPECT_EQ(model_->syncState.get(), PlanoState::beaming);

    // C, asked after B, answers first; B's late failure is dropped.
    ASSERT_TRUE(server_.waitForRequests(1, syncPath));
    model_->requestPlanogramDetails("C");
    waitForAnswer();
    EXPECT_EQ(model_->syncState.get(), PlanoState::done);
    EXPECT_EQ(model_->planogramID, "C");
    server_.release("GET", syncPath);
    ASSERT_TRUE(server_.waitForRequests(2, syncPath));
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(model_->syncState.get(), PlanoState::done);
    EXPECT_EQ(model_->planogramErrorMessage(), std::nullopt);
    ASSERT_TRUE(model_->selectedProductSet());
    EXPECT_EQ(model_->selectedProductSet()->planogramID, "C");
}

TEST_F(PlanogramSyncTest, ReleasingTheModelStopsListeningAndThePeerSearch)
{
    beam("0123", testsupport::ScriptedAnswer{.body = planogram_tests::productSetBody("0123")});
    const auto communicator = model_->bluetoothCommunicator();
    auto* central = central_;
    auto* peers = peers_;
    const auto scansBefore = central->count("stopScan");
    const auto session = model_->multipeerSession();
    model_.reset();
    EXPECT_EQ(central->count("stopScan"), scansBefore + 1);
    EXPECT_EQ(communicator->listeningDelegate(), nullptr);
    ASSERT_GE(peers->calls.size(), 2u);
    EXPECT_EQ(peers->calls[peers->calls.size() - 2], "stopAdvertising");
    EXPECT_EQ(peers->calls.back(), "disconnect");
    // A search completion or invitation after the model went does nothing.
    clock_.advance(10s);
    testsupport::drainMainLoop();
    EXPECT_FALSE(peers->invitation("0123"));
}

} // namespace
