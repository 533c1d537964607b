#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/productcomponents/tests/SelfCheckoutTestSupport.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace std::chrono_literals;
using namespace vitrane::core;
using namespace selfcheckouttest;
namespace pui = platform::ui;

namespace {

// A state child: a coloured stack around a plain block of 200 x 80.
std::string stateChild(const char* hex)
{
    return testsupport::nodeJson("vstack",
        std::string(R"("color": {"colorSelection": "Hexadecimal", "hexValue": ")") + hex + R"("})",
        {testsupport::nodeJson("vstack", R"("width": 200, "height": 80)")});
}

struct QRCodeTracker final : vitrane::ui::EventTracker {
    void track(const vitrane::ui::Event& event) override
    {
        std::optional<std::string> guid;
        for (const auto& value : event.eventValues()) {
            if (value.name == "guid")
                guid = value.value;
        }
        events.emplace_back(event.eventName(), guid);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> events;
};

using TrackedEvents = std::vector<std::pair<std::string, std::optional<std::string>>>;

class SelfCheckoutViewTest : public ::testing::Test {
protected:
    void SetUp() override { vitrane::ui::AnalyticsStub::shared().setTracker(tracker); }
    void TearDown() override
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(nullptr);
        host.reset();
        testsupport::drainMainLoop();
    }

    // A self-checkout node with green, red and blue children and two displayedQRCode events.
    std::shared_ptr<vitrane::ui::ViewData> checkoutNode(const std::string& settings, const std::string& variations = "")
    {
        auto node = testsupport::decodedNode(testsupport::nodeJson("custom",
            R"("content": "selfCheckout", "viewId": "checkout",
            "userEvents": [{"eventTrigger": "displayedQRCode", "eventName": "first"},
                {"eventTrigger": "displayedQRCode", "eventName": "second"}])"
                + (variations.empty() ? "" : R"(, "variations": [)" + variations + "]"),
            {stateChild("00FF00"), stateChild("FF0000"), stateChild("0000FF")}));
        node->setGeneralData({settings.begin(), settings.end()});
        return node;
    }
    void show(const std::shared_ptr<vitrane::ui::ViewData>& node)
    {
        auto page = std::make_shared<vitrane::ui::ViewData>();
        page->setViewType(vitrane::ui::ViewType::vstack);
        page->setViews({node});
        host = std::make_unique<pui::ViewHost>(vitrane::ui::compositeView(page, provider->contentProvider()),
            pui::Size{300, 300}, pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    }
    void advance(std::chrono::nanoseconds delta) { testsupport::ui::advanceClock(*host, delta); }
    // Lets the answer arrive and the host show it.
    bool untilAnswered(const std::function<bool()>& condition)
    {
        const bool held = testsupport::runMainLoopUntil(condition, 20s);
        testsupport::ui::pumpUntilIdle(*host);
        return held;
    }
    std::optional<pui::Rect> shown(const char* state) const
    {
        return host->frame(pui::ViewId(std::string("selfCheckout.") + state));
    }
    pui::Color pixelAt(const pui::Rect& frame) const
    {
        return host->render(1, pui::Color::white())
            .pixel(static_cast<int>(frame.midX()), static_cast<int>(frame.midY()));
    }

    platform::ManualClock& clock = testsupport::ui::manualClock();
    platform::ScopedClock scopedClock{clock};
    testsupport::TempFolder folder{"self-checkout-view"};
    testsupport::ContentServer server;
    std::shared_ptr<Package> package = checkoutPackage(folder.path());
    std::shared_ptr<PackageContentProvider> provider
        = PackageContentProvider::make(package, std::nullopt, std::nullopt, networkFor(server));
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<QRCodeTracker> tracker = std::make_shared<QRCodeTracker>();
    std::unique_ptr<pui::ViewHost> host;
};

} // namespace

TEST_F(SelfCheckoutViewTest, AMockAvailableNodeShowsAtOnceWithoutRequestOrEvent)
{
    show(checkoutNode(R"({"mockState": "available"})"));
    const auto frame = shown("available");
    ASSERT_TRUE(frame);
    EXPECT_FALSE(shown("loading"));
    advance(1s);
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(*frame), pui::Color{0, 1, 0, 1}));
    EXPECT_TRUE(server.requests(statusPath).empty());
    EXPECT_TRUE(tracker->events.empty());
}

TEST_F(SelfCheckoutViewTest, TheFirstShowingWaitsThenTheAnswerSlidesInFromTheBottom)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true,
        "url": "https://qr.test/first", "guid": "G1"})"));
    show(checkoutNode(R"({"collectionEntryIdentifier": "phones.list"})"));
    const auto loading = shown("loading");
    ASSERT_TRUE(loading);
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(*loading), pui::Color{0, 0, 1, 1}));
    advance(400ms);
    EXPECT_TRUE(server.requests(statusPath).empty()) << "the default delay is half a second";
    advance(100ms);
    ASSERT_TRUE(untilAnswered([&] { return !tracker->events.empty(); }));
    const auto requests = server.requests(statusPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(boost::json::parse(requests[0].body).at("partNumbers"), boost::json::parse(R"(["MPN-1", "MPN-2"])"));
    EXPECT_EQ(tracker->events, (TrackedEvents{{"first", "G1"}})) << "only the first displayedQRCode event";
    EXPECT_EQ(provider->qrCodeUrl(), std::optional<std::string>("https://qr.test/first"));

    // The available child comes up from below its place and settles there.
    const auto target = shown("available");
    ASSERT_TRUE(target);
    std::vector<double> tops;
    for (int step = 0; step < 8; ++step) {
        const auto presented = host->presentedFrame(pui::ViewId("selfCheckout.available"));
        ASSERT_TRUE(presented) << step;
        tops.push_back(presented->minY());
        advance(60ms);
    }
    EXPECT_GT(tops.front(), target->minY() + 20) << "it starts below";
    for (std::size_t i = 1; i < tops.size(); ++i)
        EXPECT_LE(tops[i], tops[i - 1]) << i;
    advance(1s);
    EXPECT_DOUBLE_EQ(host->presentedFrame(pui::ViewId("selfCheckout.available"))->minY(), target->minY());
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(*target), pui::Color{0, 1, 0, 1}));
}

TEST_F(SelfCheckoutViewTest, AnUnavailableAnswerWithoutGuidReportsAnEmptyGuid)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": false,
        "url": "https://qr.test/none"})"));
    show(checkoutNode("{}"));
    advance(500ms);
    ASSERT_TRUE(untilAnswered([&] { return !tracker->events.empty(); }));
    advance(1s);
    EXPECT_EQ(tracker->events, (TrackedEvents{{"first", ""}}));
    ASSERT_TRUE(shown("unavailable"));
    EXPECT_FALSE(shown("available"));
}

TEST_F(SelfCheckoutViewTest, AFailedCheckShowsNothingAndReportsNoEvent)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true})"));
    show(checkoutNode("{}"));
    advance(500ms);
    ASSERT_TRUE(server.waitForRequests(1, statusPath));
    ASSERT_TRUE(untilAnswered([&] { return !shown("loading"); }));
    advance(1s);
    EXPECT_FALSE(shown("available") || shown("unavailable") || shown("loading"));
    EXPECT_TRUE(tracker->events.empty());
}

TEST_F(SelfCheckoutViewTest, AHoldingVariationsDelayMakesTheFirstCheckWait)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true,
        "url": "u"})"));
    auto node
        = checkoutNode("{}", testsupport::variationJson(true, R"({"viewType": "custom", "content": "selfCheckout"})"));
    ASSERT_EQ(node->variations().size(), 1u);
    const std::string slower = R"({"delayBeforeDispalay": 2})";
    node->variations().front().data->setGeneralData({slower.begin(), slower.end()});
    show(node);
    advance(1900ms);
    testsupport::drainMainLoop();
    EXPECT_TRUE(server.requests(statusPath).empty());
    advance(100ms);
    EXPECT_TRUE(server.waitForRequests(1, statusPath));
}

TEST_F(SelfCheckoutViewTest, ShowingAgainAfterAnAnswerChecksAtOnceAndReportsAgain)
{
    server.script("POST", statusPath, statusAnswer(R"({"storeSelfCheckoutStatus": true, "inventoryStatus": true,
        "url": "https://qr.test/again", "guid": "G7"})"));
    // A lazy list keeps the entry (and its manager) while it is scrolled out of view and back.
    const pui::View list
        = pui::ScrollView(pui::LazyVStack(pui::HorizontalAlignment::center, 0, {},
                              {vitrane::ui::compositeView(checkoutNode("{}"), provider->contentProvider()),
                                  pui::View(pui::Color::white()).frame(200, 1000)}))
              .id(pui::ViewId("scroller"));
    host = std::make_unique<pui::ViewHost>(
        list, pui::Size{300, 300}, pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    advance(500ms);
    ASSERT_TRUE(untilAnswered([&] { return tracker->events.size() == 1; }));
    ASSERT_TRUE(shown("available"));

    ASSERT_TRUE(host->setContentOffset(pui::ViewId("scroller"), {0, 250}));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    ASSERT_TRUE(host->setContentOffset(pui::ViewId("scroller"), {0, 0}));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    advance(0ms);
    ASSERT_TRUE(untilAnswered([&] { return tracker->events.size() == 2; })) << "no delay once answered";
    EXPECT_EQ(server.requests(statusPath).size(), 2u);
    EXPECT_EQ(tracker->events, (TrackedEvents{{"first", "G7"}, {"first", "G7"}}));
}
