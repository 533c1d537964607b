#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/QVXHeader.h"
#include "content/dataservices/Store.h"
#include "content/package/Package.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/PersonalizedCompareRecords.h"
#include "platform/identity/AppIdentity.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/contentserver/ContentServer.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace std::chrono_literals;
using namespace vitrane::core;
using vitrane::ui::SystemEventType;
using vitrane::ui::ViewData;

namespace {

constexpr const char* compareLinkPath = "/api/v1/device/compare/qr";
constexpr const char* comparePollPath = "/api/v1/device/compare/poll";
const std::string cannotAccept
    = "Personalized Compare - Cannot accept device selection. Already past link expiration date.";
const std::string parsingFailed = "Personalized Compare - Push notification parsing failed.";

class CompareServerAdapter final : public EndpointAdapting {
public:
    explicit CompareServerAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

std::string pollAnswer(const std::string& device, const std::string& uuid, const std::string& status = "DONE")
{
    return R"({"customSubClassCode":")" + device + R"(","uuid":")" + uuid + R"(","status":")" + status
        + R"(","expiration":0,"deviceId":"x"})";
}

std::string pushJSON(const std::string& category, const std::string& uuid, const std::string& device)
{
    return R"({"push":{"category":")" + category + R"(","uuid":")" + uuid + R"(","customSubClassCode":")" + device
        + R"("}})";
}

class PersonalizedCompare : public ::testing::Test {
protected:
    void SetUp() override
    {
        package_->setCurrentLocale("en_US");
        package_->hostDeviceMPN = "MPN1";
        package_->hostDevicePMID = "PM1";
        auto store = Store::defaultStore();
        store.storeNumber = "S9";
        package_->setStore(store);
        package_->personalizedComparePollingInterval = 10;
    }
    void TearDown() override
    {
        PersonalizedCompareManager::removeManagers(*package_);
        testsupport::drainMainLoop();
    }

    static std::shared_ptr<ViewData> compareNode(const std::string& name, const std::string& settings = "{}")
    {
        auto node = std::make_shared<ViewData>(vitrane::ui::ViewType::custom);
        node->setContent("personalizedCompare");
        node->setName(name);
        node->setGeneralData({settings.begin(), settings.end()});
        return node;
    }
    std::shared_ptr<PersonalizedCompareManager> manager(const std::string& name = "compare")
    {
        return PersonalizedCompareManager::shared(network_, package_, compareNode(name));
    }

    // A link that expires that many seconds from the clock's now.
    static std::string linkExpiringIn(std::int64_t seconds)
    {
        const auto now
            = std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().now().time_since_epoch());
        return "https://compare.example/c?id=1&expires=" + std::to_string(now.count() + seconds);
    }
    void answerLink(const std::string& link, const std::string& uuid = "g1")
    {
        server_.script("GET", compareLinkPath,
            testsupport::ScriptedAnswer{200, R"({"qrCode":")" + link + R"(","uuid":")" + uuid + R"("})"});
    }
    // Asks for a link and waits for its outcome; none on success.
    std::optional<foundation::network::TolvarNetworkError> requestLink(PersonalizedCompareManager& manager)
    {
        bool done = false;
        std::optional<foundation::network::TolvarNetworkError> outcome;
        manager.requestCompareLink([&](const std::optional<foundation::network::TolvarNetworkError>& error) {
            outcome = error;
            done = true;
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return done; }, 20s));
        return outcome;
    }
    // Moves the clock on and lets the main queue run what became due.
    void advance(std::chrono::seconds delta)
    {
        clock_.advance(delta);
        testsupport::drainMainLoop();
    }
    // Waits for the answer of the poll that a tick sent.
    bool waitForPollOutcome(std::size_t outcomes)
    {
        return testsupport::runMainLoopUntil(
            [&] {
                return events_->countStartingWith("Personalized Compare - Poll failed with ")
                    + events_->countStartingWith("Personalized Compare - Received via polling.")
                    >= outcomes;
            },
            20s);
    }
    // Whether a poll reaches the server within a short while.
    bool pollArrives(std::size_t count) { return server_.waitForRequests(count, comparePollPath, 300ms); }
    static void post(const std::string& json)
    {
        auto info = userInfoFromJSON(json);
        ASSERT_TRUE(info) << json;
        platform::NotificationCenter::defaultCenter().post(std::string(remotePushNotificationReceived), {}, *info);
        testsupport::drainMainLoop();
    }

    testsupport::ContentServer server_;
    platform::ManualClock& clock_ = testsupport::ui::manualClock();
    platform::ScopedClock scopedClock_{clock_};
    std::shared_ptr<NetworkRequestManager> network_ = NetworkRequestManager::make(
        std::make_shared<CompareServerAdapter>(server_.baseURL()), server_.sessionConfiguration(), std::nullopt);
    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::install();
};

} // namespace

TEST_F(PersonalizedCompare, LinkRequestCarriesThePackagesValuesAndMakesTheManagerReady)
{
    const auto link = linkExpiringIn(100);
    answerLink(link);
    const auto compare = manager();
    EXPECT_EQ(compare->state.get(), LoadableViewState::loading);
    EXPECT_FALSE(requestLink(*compare));
    const auto requests = server_.requests(compareLinkPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].parameter("locale"), "en_US");
    EXPECT_EQ(requests[0].parameter("pmid"), "PM1");
    EXPECT_EQ(requests[0].parameter("partNumber"), "MPN1");
    EXPECT_EQ(requests[0].header("X-Vastel-Client-Store-Number"), "S9");

    EXPECT_EQ(compare->state.get(), LoadableViewState::ready);
    EXPECT_EQ(compare->link.get(), link);
    EXPECT_EQ(compare->guid(), "g1");
    EXPECT_EQ(compare->expirationDate(), PersonalizedCompareManager::expirationDate(link));
    EXPECT_TRUE(compare->isListening());
    EXPECT_FALSE(compare->selectedDeviceIdentifier().get());
}

TEST_F(PersonalizedCompare, AFailedLinkRequestShowsTheErrorAndForgetsTheLink)
{
    answerLink(linkExpiringIn(100), "g1");
    const auto compare = manager();
    ASSERT_FALSE(requestLink(*compare));
    server_.script("GET", compareLinkPath, testsupport::ScriptedAnswer{500, "broken"});
    const auto failure = requestLink(*compare);
    ASSERT_TRUE(failure);
    EXPECT_EQ(compare->state.get(), LoadableViewState::error);
    EXPECT_FALSE(compare->link.get());
    EXPECT_FALSE(compare->guid());
    EXPECT_EQ(events_->count(SystemEventType::error,
                  "Personalized Compare - Failed to get QR code link: " + failure->description()),
        1u);

    // Made without a request manager, it fails the same way instead of sending.
    const auto unconnected = PersonalizedCompareManager::shared(nullptr, package_, compareNode("unconnected"));
    const auto refused = requestLink(*unconnected);
    ASSERT_TRUE(refused);
    EXPECT_EQ(unconnected->state.get(), LoadableViewState::error);
    EXPECT_EQ(events_->count(SystemEventType::error,
                  "Personalized Compare - Failed to get QR code link: " + refused->description()),
        1u);
}

TEST_F(PersonalizedCompare, BuilderModeFillsOnlyEmptyValuesAndSelectsTheSampleDevice)
{
    platform::AppIdentity identity;
    identity.bundleIdentifier = "com.vastel.ozt.VitraneBuilder";
    const platform::ScopedAppIdentity builder(identity);
    struct Case {
        std::string mpn;
        std::string pmid;
        std::string store;
        std::string partNumber;
        std::string pmidSent;
        std::string storeSent;
    };
    const std::vector<Case> cases{
        {"", "", "", "QXWT7ZZ/B", "Brellan13_4", "R123"},
        {"MPN1", "", "S9", "MPN1", "Brellan13_4", "S9"},
        {"", "PM1", "", "QXWT7ZZ/B", "PM1", "R123"},
    };
    answerLink(linkExpiringIn(100));
    for (const auto& c : cases) {
        package_->hostDeviceMPN = c.mpn;
        package_->hostDevicePMID = c.pmid;
        auto store = package_->store();
        store.storeNumber = c.store;
        package_->setStore(store);
        package_->setCurrentLocale("");
        server_.clearRequests();
        const auto compare = manager("builder " + c.partNumber + c.pmidSent);
        ASSERT_FALSE(requestLink(*compare));
        const auto requests = server_.requests(compareLinkPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].parameter("partNumber"), c.partNumber);
        EXPECT_EQ(requests[0].parameter("pmid"), c.pmidSent);
        EXPECT_EQ(requests[0].header("X-Vastel-Client-Store-Number"), c.storeSent);
        // The locale is never replaced.
        EXPECT_EQ(requests[0].parameter("locale"), "");
        // No observer and no timer: the sample device comes five seconds after the link.
        EXPECT_FALSE(compare->isListening());
        advance(4s);
        EXPECT_FALSE(compare->selectedDeviceIdentifier().get());
        advance(1s);
        EXPECT_EQ(compare->selectedDeviceIdentifier().get(), "brellan.brellan8");
        EXPECT_FALSE(pollArrives(1));
    }
}

TEST_F(PersonalizedCompare, MockStateSendsNothingAndShowsItsValue)
{
    const auto compare = PersonalizedCompareManager::shared(
        network_, package_, compareNode("mock", R"({"mockState":true,"mockStateValue":"error"})"));
    EXPECT_FALSE(requestLink(*compare));
    EXPECT_EQ(compare->state.get(), LoadableViewState::error);
    EXPECT_EQ(compare->link.get(), "https://example.com/");
    EXPECT_EQ(compare->guid(), "This is a mock guid");
    EXPECT_FALSE(compare->expirationDate());
    EXPECT_FALSE(compare->isListening());
    EXPECT_TRUE(server_.requests(compareLinkPath).empty());
}

TEST_F(PersonalizedCompare, TheLinksExpiryDecidesWhetherItListens)
{
    struct Case {
        const char* what;
        std::string link;
        bool listens;
    };
    const std::vector<Case> cases{
        {"no expiry", "https://compare.example/c?id=1", true},
        {"letters", "https://compare.example/c?expires=soon", true},
        {"leading blank", "https://compare.example/c?expires=%201", true},
        {"in the future", linkExpiringIn(100), true},
        {"zero", "https://compare.example/c?expires=0", false},
        {"already past", linkExpiringIn(-1), false},
    };
    for (const auto& c : cases) {
        answerLink(c.link);
        const auto compare = manager(c.what);
        ASSERT_FALSE(requestLink(*compare)) << c.what;
        EXPECT_EQ(compare->state.get(), LoadableViewState::ready) << c.what;
        EXPECT_EQ(compare->isListening(), c.listens) << c.what;
        EXPECT_EQ(compare->canAcceptDeviceSelection(), c.listens) << c.what;
        // A matching notification reaches only a listening manager.
        post(pushJSON("PERSONALIZED_COMPARE", "g1", "d.1"));
        EXPECT_EQ(compare->selectedDeviceIdentifier().get() == std::optional<std::string>("d.1"), c.listens) << c.what;
    }
    EXPECT_GE(events_->count(SystemEventType::info, cannotAccept), 2u);
}

TEST_F(PersonalizedCompare, PollingFollowsTheIntervalGoesOnAfterFailuresAndEndsAtAnyAnswer)
{
    answerLink(linkExpiringIn(100), "g1");
    server_.script("GET", comparePollPath,
        {testsupport::ScriptedAnswer{500, "not now"},
            // Another link's identifier and an unfinished status: still the selection.
            testsupport::ScriptedAnswer{200, pollAnswer("d.2", "other", "PENDING")}});
    const auto compare = manager();
    ASSERT_FALSE(requestLink(*compare));
    advance(9s);
    EXPECT_FALSE(pollArrives(1));
    advance(1s);
    ASSERT_TRUE(waitForPollOutcome(1));
    const auto polls = server_.requests(comparePollPath);
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].parameter("uuid"), "g1");
    EXPECT_FALSE(polls[0].header("X-Vastel-Client-Store-Number"));
    EXPECT_EQ(events_->countStartingWith("Personalized Compare - Poll failed with "), 1u);
    EXPECT_TRUE(compare->isListening());
    EXPECT_FALSE(compare->selectedDeviceIdentifier().get());

    advance(10s);
    ASSERT_TRUE(waitForPollOutcome(2));
    EXPECT_EQ(events_->count(SystemEventType::info,
                  "Personalized Compare - Received via polling. UUID=other, customSubClassCode=d.2"),
        1u);
    EXPECT_EQ(compare->selectedDeviceIdentifier().get(), "d.2");
    EXPECT_FALSE(compare->isListening());
    advance(30s);
    EXPECT_FALSE(pollArrives(3));
}

TEST_F(PersonalizedCompare, AnIntervalOfZeroLeavesOnlyNotifications)
{
    package_->personalizedComparePollingInterval = 0;
    answerLink(linkExpiringIn(1000), "g1");
    const auto compare = manager();
    ASSERT_FALSE(requestLink(*compare));
    EXPECT_TRUE(compare->isListening());
    advance(60s);
    EXPECT_FALSE(pollArrives(1));
    post(pushJSON("PERSONALIZED_COMPARE", "g1", "d.7"));
    EXPECT_EQ(compare->selectedDeviceIdentifier().get(), "d.7");
}

TEST_F(PersonalizedCompare, APollAnswerAfterTheExpiryIsNotTaken)
{
    answerLink(linkExpiringIn(15), "g1");
    server_.script("GET", comparePollPath,
        testsupport::ScriptedAnswer{200, pollAnswer("d.3", "g1"), "application/json", {}, 0ms, true});
    const auto compare = manager();
    ASSERT_FALSE(requestLink(*compare));
    advance(10s);
    ASSERT_TRUE(server_.waitForRequests(1, comparePollPath));
    // The next tick finds the link expired and stops.
    advance(10s);
    EXPECT_FALSE(compare->isListening());
    server_.release("GET", comparePollPath);
    ASSERT_TRUE(waitForPollOutcome(1));
    EXPECT_FALSE(compare->selectedDeviceIdentifier().get());
    EXPECT_EQ(server_.requests(comparePollPath).size(), 1u);
}

TEST_F(PersonalizedCompare, NotificationsAreCheckedAgainstTheCurrentLink)
{
    package_->personalizedComparePollingInterval = 0;
    answerLink(linkExpiringIn(1000), "g1");
    const auto compare = manager();
    ASSERT_FALSE(requestLink(*compare));

    post(pushJSON("OTHER", "g1", "d.1"));
    post(R"({"push":{"category":"PERSONALIZED_COMPARE","customSubClassCode":"d.1"}})");
    post(R"({"category":"PERSONALIZED_COMPARE","uuid":"g1","customSubClassCode":"d.1"})");
    platform::NotificationCenter::defaultCenter().post(std::string(remotePushNotificationReceived));
    testsupport::drainMainLoop();
    EXPECT_EQ(events_->count(SystemEventType::error, parsingFailed), 4u);
    EXPECT_FALSE(compare->selectedDeviceIdentifier().get());
    EXPECT_TRUE(compare->isListening());

    post(pushJSON("PERSONALIZED_COMPARE", "g0", "d.1"));
    EXPECT_EQ(events_->count(SystemEventType::info,
                  "Personalized Compare - Received via push notification. UUID=g0, customSubClassCode=d.1"),
        1u);
    EXPECT_EQ(events_->count(SystemEventType::info,
                  "Personalize Compare - UUID from push notification does not match current GUID g1"),
        1u);
    EXPECT_FALSE(compare->selectedDeviceIdentifier().get());
    EXPECT_TRUE(compare->isListening());

    post(pushJSON("PERSONALIZED_COMPARE", "g1", "d.4"));
    EXPECT_EQ(compare->selectedDeviceIdentifier().get(), "d.4");
    EXPECT_FALSE(compare->isListening());
    // No longer heard.
    events_->clear();
    post(pushJSON("PERSONALIZED_COMPARE", "g1", "d.5"));
    EXPECT_TRUE(events_->messages().empty());
    EXPECT_EQ(compare->selectedDeviceIdentifier().get(), "d.4");
}

TEST_F(PersonalizedCompare, ResetLeavesTheEmptySelectionAndALateLinkStillListens)
{
    answerLink(linkExpiringIn(1000), "g1");
    const auto compare = manager();
    ASSERT_FALSE(requestLink(*compare));
    compare->reset();
    EXPECT_EQ(compare->state.get(), LoadableViewState::loading);
    EXPECT_FALSE(compare->link.get());
    EXPECT_EQ(compare->selectedDeviceIdentifier().get(), "");
    EXPECT_EQ(compare->guid(), "g1");
    EXPECT_FALSE(compare->isListening());

    server_.script("GET", compareLinkPath,
        testsupport::ScriptedAnswer{
            200, R"({"qrCode":"https://compare.example/late","uuid":"g2"})", "application/json", {}, 0ms, true});
    bool done = false;
    compare->requestCompareLink([&](const auto&) { done = true; });
    ASSERT_TRUE(server_.waitForRequests(2, compareLinkPath));
    compare->reset();
    server_.release("GET", compareLinkPath);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done; }, 20s));
    EXPECT_EQ(compare->state.get(), LoadableViewState::ready);
    EXPECT_EQ(compare->link.get(), "https://compare.example/late");
    EXPECT_TRUE(compare->isListening());
}

TEST_F(PersonalizedCompare, ASecondLinkAnswerReplacesTheFirstListening)
{
    answerLink(linkExpiringIn(1000), "g1");
    const auto compare = manager();
    ASSERT_FALSE(requestLink(*compare));
    answerLink(linkExpiringIn(1000), "g2");
    ASSERT_FALSE(requestLink(*compare));
    server_.script("GET", comparePollPath, testsupport::ScriptedAnswer{500, "not now"});
    advance(10s);
    ASSERT_TRUE(waitForPollOutcome(1));
    // One timer polls, for the newest link.
    EXPECT_FALSE(pollArrives(2));
    const auto polls = server_.requests(comparePollPath);
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].parameter("uuid"), "g2");
    // And one observer hears a notification.
    package_->personalizedComparePollingInterval = 0;
    events_->clear();
    post(pushJSON("OTHER", "g2", "d.1"));
    EXPECT_EQ(events_->count(SystemEventType::error, parsingFailed), 1u);
}

TEST_F(PersonalizedCompare, ManagersLiveByNodeUntilTheirPackageCloses)
{
    const auto first = compareNode("first");
    const auto second = compareNode("second");
    const auto one = PersonalizedCompareManager::shared(network_, package_, first);
    const auto two = PersonalizedCompareManager::shared(network_, package_, second);
    EXPECT_NE(one, two);
    // Found again unchanged: what the second call brings is not applied.
    const auto otherPackage = Package::make();
    otherPackage->manifest.identifier = foundation::UUID::random();
    const auto again = PersonalizedCompareManager::shared(nullptr, otherPackage, first);
    EXPECT_EQ(again, one);
    EXPECT_EQ(again->package(), package_);
    EXPECT_EQ(again->network(), network_);
    const auto foreign = PersonalizedCompareManager::shared(network_, otherPackage, compareNode("foreign"));

    PersonalizedCompareManager::globallySelectedDeviceSubject().send(std::string("d.9"));
    std::vector<std::optional<std::string>> sent;
    auto subscription = PersonalizedCompareManager::globallySelectedDeviceSubject().sink(
        [&](const std::optional<std::string>& value) { sent.push_back(value); });
    package_->close();
    EXPECT_FALSE(PersonalizedCompareManager::registered(first->statePropertyKey()));
    EXPECT_FALSE(PersonalizedCompareManager::registered(second->statePropertyKey()));
    EXPECT_EQ(PersonalizedCompareManager::registered(foreign->viewData()->statePropertyKey()), foreign);
    EXPECT_EQ(sent, (std::vector<std::optional<std::string>>{std::string("d.9"), std::nullopt}));
    PersonalizedCompareManager::removeManagers(*otherPackage);
    EXPECT_FALSE(PersonalizedCompareManager::registered(foreign->viewData()->statePropertyKey()));
}
