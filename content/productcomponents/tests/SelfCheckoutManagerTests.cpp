#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/productcomponents/SelfCheckoutData.h"
#include "content/productcomponents/SelfCheckoutManager.h"
#include "content/productcomponents/tests/SelfCheckoutTestSupport.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace std::chrono_literals;
using namespace vitrane::core;
using namespace selfcheckouttest;
using State = SelfCheckoutModel::State;

namespace {

SelfCheckoutData managerSettings(const std::string& json)
{
    auto decoded = foundation::coding::decode<SelfCheckoutData>(json);
    EXPECT_TRUE(decoded.isSuccess()) << json;
    return decoded.isSuccess() ? decoded.value() : SelfCheckoutData();
}

class SelfCheckoutManagerTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::drainMainLoop(); }

    std::shared_ptr<SelfCheckoutManager> makeManager(std::vector<std::string> partNumbers)
    {
        return std::make_shared<SelfCheckoutManager>(std::move(partNumbers), package, network);
    }
    // Moves the clock on and lets what became due run.
    void advance(std::chrono::nanoseconds delta)
    {
        clock.advance(delta);
        testsupport::drainMainLoop();
    }
    // Waits until the manager's completion ran (or the state left loading, for none).
    bool answered(const std::vector<State>& heard, std::size_t count)
    {
        return testsupport::runMainLoopUntil([&] { return heard.size() >= count; }, 20s);
    }
    boost::json::object sentBody(std::size_t index = 0) const
    {
        const auto requests = server.requests(statusPath);
        EXPECT_GT(requests.size(), index);
        return requests.size() > index ? boost::json::parse(requests[index].body).as_object() : boost::json::object();
    }

    platform::ManualClock& clock = testsupport::ui::manualClock();
    platform::ScopedClock scopedClock{clock};
    testsupport::TempFolder folder{"self-checkout-manager"};
    testsupport::ContentServer server;
    std::shared_ptr<NetworkRequestManager> network = networkFor(server);
    std::shared_ptr<Package> package = checkoutPackage(folder.path());
};

} // namespace

TEST_F(SelfCheckoutManagerTest, AMockStateShowsAtOnceWithoutRequestOrCompletion)
{
    const auto manager = makeManager({"MPN-1"});
    std::vector<State> heard;
    manager->checkAvailability(
        managerSettings(R"({"mockState": "unavailable"})"), 0.5, [&](State state) { heard.push_back(state); });
    EXPECT_EQ(manager->state(), State::unavailable);
    advance(2s);
    EXPECT_EQ(manager->state(), State::unavailable);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(server.requests(statusPath).empty());
}

TEST_F(SelfCheckoutManagerTest, BothChecksOffEndEmptyAfterTheDelayWithoutRequest)
{
    const auto manager = makeManager({"MPN-1"});
    std::vector<State> heard;
    manager->checkAvailability(managerSettings(R"({"isSelfCheckoutEnabled": false, "isInventoryCheckEnabled": false})"),
        0.5, [&](State state) { heard.push_back(state); });
    advance(400ms);
    EXPECT_EQ(manager->state(), State::loading);
    advance(200ms);
    EXPECT_EQ(manager->state(), State::empty);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(server.requests(statusPath).empty());
}

TEST_F(SelfCheckoutManagerTest, TwoShowingsWithinTheDelaySendOneRequestWithTheSecondSettings)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true,
        "url": "https://qr.test/1", "guid": "G1"})"));
    const auto manager = makeManager({"MPN-3"});
    std::vector<State> heard;
    const auto record = [&](State state) { heard.push_back(state); };
    manager->checkAvailability(managerSettings(R"({"urlType": "first"})"), 0.5, record);
    advance(300ms);
    manager->checkAvailability(managerSettings(R"({"urlType": "second"})"), 0.5, record);
    advance(300ms);
    EXPECT_TRUE(server.requests(statusPath).empty()) << "the first check was replaced";
    advance(300ms);
    ASSERT_TRUE(answered(heard, 1));
    EXPECT_EQ(heard, std::vector<State>{State::available});
    advance(2s);
    ASSERT_EQ(server.requests(statusPath).size(), 1u);
    EXPECT_EQ(sentBody().at("urlType"), "second");
    EXPECT_EQ(manager->model()->qrCodeURL.get(), "https://qr.test/1");
    EXPECT_EQ(manager->model()->qrCodeGuid, std::optional<std::string>("G1"));
}

TEST_F(SelfCheckoutManagerTest, EligibilityBlocksOnlyOnFalseExactly)
{
    struct Case {
        std::vector<std::string> partNumbers;
        const char* settings;
        bool eligible;
    };
    const std::vector<Case> cases{
        {{"MPN-1"}, "{}", true},
        {{"MPN-2"}, "{}", false},
        {{"MPN-1", "MPN-2"}, "{}", false},
        {{"MPN-3", "MPN-9"}, "{}", true},
        {{}, "{}", true},
        {{"MPN-1"}, R"({"isSelfCheckoutEnabled": false})", false},
        {{"MPN-2"}, R"({"isSelfCheckoutEnabled": false})", false},
        {{}, R"({"isSelfCheckoutEnabled": false})", false},
    };
    for (const auto& c : cases) {
        const auto manager = makeManager(c.partNumbers);
        EXPECT_EQ(manager->isSelfCheckoutEligible(managerSettings(c.settings)), c.eligible)
            << SelfCheckoutManager::partNumbersDescription(c.partNumbers) << " " << c.settings;
    }
}

TEST_F(SelfCheckoutManagerTest, OfSeveralPartNumberEntriesTheFirstInContentOrderCounts)
{
    testsupport::TempFolder other{"self-checkout-order"};
    // Listed first but sorting last by identifier: content order, not key order, decides.
    package = checkoutPackage(other.path(),
        {plainEntry("Z.brasko.partNumber", "MPN-7"), plainEntry("Z.brasko.selfCheckoutEligible", "false"),
            plainEntry("A.brasko.partNumber", "MPN-7"), plainEntry("A.brasko.selfCheckoutEligible", "true")});
    EXPECT_FALSE(makeManager({"MPN-7"})->isSelfCheckoutEligible(SelfCheckoutData()));
}

TEST_F(SelfCheckoutManagerTest, TheRequestCarriesTheSixKeysAndTheStoreHeader)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true,
        "url": "u"})"));
    struct Case {
        std::vector<std::string> partNumbers;
        const char* settings;
        const char* body;
    };
    const std::vector<Case> cases{
        {{}, "{}",
            R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true, "storeNumber": "R042", "partNumbers": [],
            "locale": "en_US", "urlType": ""})"},
        {{}, R"({"isSelfCheckoutEnabled": false, "urlType": "kiosk"})",
            R"({"storeSelfCheckoutStatus": false, "inventoryStatus": true, "storeNumber": "R042", "partNumbers": [],
            "locale": "en_US", "urlType": "kiosk"})"},
        {{"MPN-2", "MPN-1"}, R"({"isInventoryCheckEnabled": false})",
            R"({"storeSelfCheckoutStatus": false, "inventoryStatus": false, "storeNumber": "R042",
            "partNumbers": ["MPN-2", "MPN-1"], "locale": "en_US", "urlType": ""})"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto manager = makeManager(cases[i].partNumbers);
        std::vector<State> heard;
        manager->fetchSelfCheckoutStatus(
            managerSettings(cases[i].settings), [&](State state) { heard.push_back(state); });
        ASSERT_TRUE(answered(heard, 1)) << i;
        const auto requests = server.requests(statusPath);
        ASSERT_EQ(requests.size(), i + 1);
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].header("X-Vastel-Client-Store-Number"), std::optional<std::string>("R042"));
        EXPECT_EQ(sentBody(i), boost::json::parse(cases[i].body).as_object()) << i;
    }
}

TEST_F(SelfCheckoutManagerTest, AnswersMapToStatesByTheSettingsFlags)
{
    struct Case {
        bool selfCheckout;
        bool inventory;
        bool storeStatus;
        bool inventoryStatus;
        State expected;
    };
    const std::vector<Case> cases{
        {true, true, false, true, State::empty},
        {true, true, true, true, State::available},
        {true, true, true, false, State::unavailable},
        {true, false, true, false, State::available},
        {true, false, false, true, State::empty},
        {false, true, false, true, State::available},
        {false, true, true, false, State::unavailable},
    };
    for (const auto& c : cases) {
        const auto manager = makeManager({"MPN-1"});
        SelfCheckoutData data;
        data.isSelfCheckoutEnabled = c.selfCheckout;
        data.isInventoryCheckEnabled = c.inventory;
        std::vector<State> heard;
        manager->handleStatusResult(
            SelfCheckoutManager::StatusResult::success({c.storeStatus, c.inventoryStatus, "u", {}}), data,
            [&](State state) { heard.push_back(state); });
        const auto what = std::to_string(c.selfCheckout) + std::to_string(c.inventory) + std::to_string(c.storeStatus)
            + std::to_string(c.inventoryStatus);
        EXPECT_EQ(manager->state(), c.expected) << what;
        EXPECT_EQ(heard, std::vector<State>{c.expected}) << what;
    }
}

TEST_F(SelfCheckoutManagerTest, AnUnavailableAnswerWithoutGuidKeepsItsLink)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": false,
        "url": "https://qr.test/u"})"));
    const auto manager = makeManager({"MPN-1"});
    manager->model()->qrCodeGuid = "old";
    std::vector<State> heard;
    manager->checkAvailability(SelfCheckoutData(), 0, [&](State state) { heard.push_back(state); });
    advance(0ms);
    ASSERT_TRUE(answered(heard, 1));
    EXPECT_EQ(heard, std::vector<State>{State::unavailable});
    EXPECT_EQ(manager->state(), State::unavailable);
    EXPECT_EQ(manager->model()->qrCodeURL.get(), "https://qr.test/u");
    EXPECT_EQ(manager->model()->qrCodeGuid, std::nullopt);
}

TEST_F(SelfCheckoutManagerTest, FailuresAreReportedInOrderAndClearTheLink)
{
    struct Case {
        const char* what;
        testsupport::ScriptedAnswer answer;
    };
    const std::vector<Case> cases{
        {"no url", statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true, "guid": "G"})")},
        {"server error",
            statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true, "url": "u"})", 500)},
    };
    for (const auto& c : cases) {
        server.script("POST", statusPath, c.answer);
        const auto events = testsupport::SystemEventRecorder::errors();
        const testsupport::LogRecorder log;
        const logtest::ConsoleCapture console;
        const auto manager = makeManager({"MPN-1", "MPN-2"});
        manager->model()->qrCodeURL = "https://qr.test/earlier";
        manager->model()->qrCodeGuid = "earlier";
        std::vector<State> heard;
        manager->checkAvailability(SelfCheckoutData(), 0, [&](State state) { heard.push_back(state); });
        advance(0ms);
        ASSERT_TRUE(answered(heard, 1)) << c.what;
        testsupport::drainMainLoop();
        EXPECT_EQ(heard, std::vector<State>{State::empty}) << c.what;
        EXPECT_EQ(manager->state(), State::empty) << c.what;
        EXPECT_EQ(manager->model()->qrCodeURL.get(), "") << c.what;
        EXPECT_EQ(manager->model()->qrCodeGuid, std::nullopt) << c.what;
        const auto messages = events->messages();
        ASSERT_EQ(messages.size(), 2u) << c.what;
        EXPECT_TRUE(messages[0].starts_with(
            R"(Failed in response get product self checkout status for part numbers ["MPN-1", "MPN-2"]: )"))
            << messages[0];
        EXPECT_TRUE(messages[1].starts_with(
            R"(Failed to get product self checkout status for part numbers ["MPN-1", "MPN-2"]: )"))
            << messages[1];
        EXPECT_TRUE(log.contains(messages[0]) && log.contains(messages[1])) << c.what;
        // Standard output has both lines too, in the same order.
        EXPECT_EQ(console.output.text(), messages[0] + "\n" + messages[1] + "\n") << c.what;
    }
}

TEST_F(SelfCheckoutManagerTest, TheSameStateIsNotPublishedAgainButGuidAndLinkAreTaken)
{
    const auto manager = makeManager({"MPN-1"});
    std::vector<State> published;
    auto watching = manager->statePublished().publisher().sink([&](State state) { published.push_back(state); });
    std::vector<std::string> links;
    auto linkWatch
        = manager->model()->qrCodeURL.publisher().sink([&](const std::string& link) { links.push_back(link); });
    const SelfCheckoutData data;
    const auto answer = [&](std::string url, std::optional<std::string> guid) {
        manager->handleStatusResult(
            SelfCheckoutManager::StatusResult::success({true, true, std::move(url), std::move(guid)}), data, nullptr);
    };
    answer("https://qr.test/a", "G1");
    answer("https://qr.test/a", "G2");
    EXPECT_EQ(manager->model()->qrCodeGuid, std::optional<std::string>("G2"));
    answer("https://qr.test/b", std::nullopt);
    EXPECT_EQ(manager->model()->qrCodeGuid, std::nullopt);
    EXPECT_EQ(published, (std::vector<State>{State::loading, State::available}));
    EXPECT_EQ(links, (std::vector<std::string>{"", "https://qr.test/a", "https://qr.test/b"}));
}

TEST_F(SelfCheckoutManagerTest, AWaitingCheckHoldsTheManagerWeakly)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true,
        "url": "u"})"));
    auto manager = makeManager({"MPN-1"});
    std::weak_ptr<SelfCheckoutManager> weak = manager;
    bool called = false;
    manager->checkAvailability(SelfCheckoutData(), 0.5, [&](State) { called = true; });
    manager.reset();
    EXPECT_TRUE(weak.expired());
    advance(1s);
    EXPECT_TRUE(server.requests(statusPath).empty());
    EXPECT_FALSE(called);
}
