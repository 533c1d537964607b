#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/timers/Arc.h"
#include "content/timers/ResetCountdownData.h"
#include "content/timers/ResetCountdownView.h"
#include "content/timers/TimerManager.h"
#include "foundation/coding/Coding.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace vitrane::core;
using namespace std::chrono_literals;
using platform::ui::Color;
using testsupport::ui::sameColor;

namespace {

class PrivateDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* privateDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

std::shared_ptr<vitrane::ui::ViewData> countdownNode(std::string_view payload = {}, double strokeWidth = 20)
{
    auto node = std::make_shared<vitrane::ui::ViewData>();
    node->setStrokeWidth(strokeWidth);
    if (!payload.empty())
        node->setGeneralData({payload.begin(), payload.end()});
    return node;
}

constexpr std::string_view redRing = R"({"ringColor": {"red": 1, "green": 0, "blue": 0, "alpha": 1,
    "colorSelection": "RGB"}})";

// What the view told the shell: each notification's name and its "remainingTime".
struct ShellLog {
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> posts;
    std::vector<platform::AnyCancellable> watches;

    ShellLog()
    {
        for (auto name : {resetCountdownReadyNotification, resetCountdownCompletedNotification,
                 resetCountdownInterruptedNotification}) {
            watches.push_back(platform::NotificationCenter::defaultCenter().observe(
                std::string(name), {}, std::nullopt, [this](const platform::Notification& n) {
                    posts.emplace_back(n.name, n.integer(std::string(resetCountdownRemainingTimeKey)));
                }));
        }
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& post : posts)
            out.push_back(post.first.substr(post.first.rfind('.') + 1));
        return out;
    }
};

void shellPosts(std::string_view name)
{
    platform::NotificationCenter::defaultCenter().post(std::string(name));
}

// A countdown of `length` seconds on a host driven by the manual clock.
class CountdownTest : public testing::Test {
protected:
    void show(std::int64_t length, std::shared_ptr<vitrane::ui::ViewData> node = countdownNode(redRing))
    {
        node_ = std::move(node);
        host_ = std::make_unique<platform::ui::ViewHost>(
            ResetCountdownView::make(length, "en_US", node_, provider_), platform::ui::Size{200, 200});
        testsupport::ui::pumpUntilIdle(*host_);
    }
    void advance(std::chrono::nanoseconds by) { testsupport::ui::advanceClock(*host_, by); }
    bool shows(const std::string& number) const
    {
        return host_->description().find("Text(\"" + number + "\")") != std::string::npos;
    }

    platform::ScopedClock clock_{testsupport::ui::manualClock()};
    std::shared_ptr<testsupport::FixedContentProvider> provider_ = testsupport::FixedContentProvider::make();
    std::shared_ptr<vitrane::ui::ViewData> node_;
    std::unique_ptr<platform::ui::ViewHost> host_;
    ShellLog shell_;
};

} // namespace

TEST(ResetCountdownData, ReadsMemberByMemberAndWritesAllThree)
{
    using foundation::coding::decode;
    const auto odd = decode<ResetCountdownData>(R"({"ringColor": "x", "font": {"fontSize": 40},
        "variations": [{"id": "0C2B7A3E-5B1F-4C1B-8D76-0E3E4C7C8F11", "name": "v", "data": {"font": {"fontSize": 12}}}],
        "other": 1})");
    ASSERT_FALSE(odd.isFailure()) << odd.error().description();
    EXPECT_EQ(odd.value().ringColor, ResetCountdownData::defaultValue().ringColor);
    EXPECT_EQ(odd.value().font.fontSize, 40);
    ASSERT_EQ(odd.value().variations.size(), 1u);
    EXPECT_EQ(odd.value().variations[0].data.font.fontSize, 12);

    const auto badList = decode<ResetCountdownData>(R"({"variations": [{"name": "no data"}], "font": null})");
    ASSERT_FALSE(badList.isFailure());
    EXPECT_TRUE(badList.value() == ResetCountdownData{});
    EXPECT_TRUE(decode<ResetCountdownData>("[]").isFailure());
    EXPECT_TRUE(decode<ResetCountdownData>("5").isFailure());

    const auto& defaults = ResetCountdownData::defaultValue();
    EXPECT_EQ(defaults.ringColor.alpha, 1);
    EXPECT_EQ(defaults.ringColor.colorSelection, vitrane::ui::ColorSelection::system);
    EXPECT_EQ(defaults.font.fontSize, -1);
    EXPECT_TRUE(defaults.font.isScalingCustomFont);
    const auto written = foundation::coding::encode(odd.value()).value();
    const auto keys = boost::json::parse(written).as_object();
    std::vector<std::string> order;
    for (const auto& entry : keys)
        order.emplace_back(entry.key());
    EXPECT_EQ(order, (std::vector<std::string>{"ringColor", "font", "variations"}));
    const auto reread = decode<ResetCountdownData>(written);
    ASSERT_FALSE(reread.isFailure());
    EXPECT_TRUE(reread.value() == odd.value());
    EXPECT_EQ(reread.value().hashValue(), odd.value().hashValue());
}

TEST(ResetCountdownData, NoPayloadGivesAWhiteRingAndAVariationCanColourIt)
{
    const auto provider = testsupport::FixedContentProvider::make();
    const ResetCountdownView bare(30, "en_US", countdownNode(), provider);
    EXPECT_EQ(bare.resolvedRingColor(), Color::white());
    EXPECT_TRUE(bare.customData() == ResetCountdownData{});

    auto node = countdownNode(redRing);
    auto blue = countdownNode(R"({"ringColor": {"blue": 1, "colorSelection": "RGB"}})");
    node->setVariations({vitrane::ui::ViewDataVariation("never", vitrane::ui::Condition::never(), blue),
        vitrane::ui::ViewDataVariation("always", vitrane::ui::Condition::any(), blue)});
    const ResetCountdownView varied(30, "en_US", node, provider);
    EXPECT_TRUE(sameColor(varied.resolvedRingColor(), Color(0, 0, 1)));
    // The payload's font and the node's variations survive an unreadable colour.
    auto odd = countdownNode(R"({"ringColor": "x", "font": {"fontSize": 40}})");
    odd->setVariations({vitrane::ui::ViewDataVariation("always", vitrane::ui::Condition::any(), blue)});
    const ResetCountdownView kept(30, "en_US", odd, provider);
    EXPECT_EQ(kept.customData().font.fontSize, 40);
    EXPECT_EQ(kept.customData().variations.size(), 1u);
}

TEST(ResetCountdownData, TheNumberTakesTheLocalesDigits)
{
    const auto provider = testsupport::FixedContentProvider::make();
    EXPECT_EQ(ResetCountdownView(0, "en_US", nullptr, provider).formattedRemainingTime(12345), "12345");
    EXPECT_EQ(ResetCountdownView(0, "de_DE", nullptr, provider).formattedRemainingTime(-7), "-7");
    EXPECT_EQ(ResetCountdownView(0, "ar_EG", nullptr, provider).formattedRemainingTime(45), "\xd9\xa4\xd9\xa5");
}

TEST(ResetCountdownArc, TheRingLeavesOpenTheSectorRightOfTwelveOClock)
{
    const Arc ring{platform::ui::Angle::fromDegrees(0), platform::ui::Angle::fromDegrees(100), false};
    const auto path = ring.inset(10).path({0, 0, 200, 100});
    // Radius 90 from the centre of a 200-wide rectangle, whatever its height; 260° in three pieces.
    ASSERT_EQ(path.elements().size(), 4u);
    for (const auto& element : path.elements()) {
        const auto end = element.verb == platform::ui::Path::Verb::cubic ? element.points[2] : element.points[0];
        EXPECT_NEAR(std::hypot(end.x - 100, end.y - 50), 90, 1e-9);
    }
    // Counter-clockwise on screen: the first piece heads left from 12 o'clock.
    EXPECT_LT(path.elements()[1].points[2].x, 100);
    // It starts at 12 o'clock and ends 10° below 3 o'clock.
    EXPECT_NEAR(path.elements().front().points[0].x, 100, 1e-9);
    EXPECT_NEAR(path.elements().front().points[0].y, -40, 1e-9);
    const auto last = path.elements().back().points[2];
    EXPECT_NEAR(last.x, 100 + 90 * std::cos(10 * 3.14159265358979 / 180), 1e-6);
    EXPECT_NEAR(last.y, 50 + 90 * std::sin(10 * 3.14159265358979 / 180), 1e-6);
    EXPECT_EQ(ring.inset(2).inset(3).insetAmount, 5);
}

TEST_F(CountdownTest, ReadyActivateAndTicksToCompleted)
{
    show(3);
    EXPECT_TRUE(shows("45"));
    advance(99ms);
    EXPECT_TRUE(shell_.posts.empty());
    advance(1ms);
    EXPECT_EQ(shell_.names(), std::vector<std::string>{"ready"});
    shellPosts(resetCountdownActivateNotification);
    testsupport::ui::pumpUntilIdle(*host_);
    EXPECT_TRUE(shows("3"));
    advance(1s);
    EXPECT_TRUE(shows("2"));
    advance(1s);
    advance(1s);
    EXPECT_TRUE(shows("0"));
    EXPECT_EQ(shell_.names(), (std::vector<std::string>{"ready", "completed"}));
    advance(5s);
    shellPosts(resetCountdownStopNotification);
    EXPECT_EQ(shell_.names(), (std::vector<std::string>{"ready", "completed"}));
}

TEST_F(CountdownTest, StopBeforeActivateInterruptsWithTheFreshFortyFive)
{
    show(30);
    shellPosts(resetCountdownStopNotification);
    ASSERT_EQ(shell_.posts.size(), 1u);
    EXPECT_EQ(shell_.posts[0],
        std::make_pair(std::string(resetCountdownInterruptedNotification), std::optional<std::int64_t>(45)));
    shellPosts(resetCountdownActivateNotification);
    advance(3s);
    EXPECT_TRUE(shows("45"));
    EXPECT_EQ(shell_.names(), (std::vector<std::string>{"interrupted", "ready"}));
}

TEST_F(CountdownTest, StopAfterTwelveOfThirtyLeavesEighteenAndNothingAfter)
{
    show(30);
    shellPosts(resetCountdownActivateNotification);
    for (int second = 0; second < 12; ++second)
        advance(1s);
    EXPECT_TRUE(shows("18"));
    shellPosts(resetCountdownStopNotification);
    for (int second = 0; second < 30; ++second)
        advance(1s);
    shellPosts(resetCountdownStopNotification);
    shellPosts(resetCountdownActivateNotification);
    advance(2s);
    EXPECT_TRUE(shows("18"));
    ASSERT_EQ(shell_.posts.size(), 2u);
    EXPECT_EQ(shell_.posts[1],
        std::make_pair(std::string(resetCountdownInterruptedNotification), std::optional<std::int64_t>(18)));
}

TEST_F(CountdownTest, LengthZeroCompletesAtOnceAndASecondActivateIsIgnored)
{
    show(0);
    shellPosts(resetCountdownActivateNotification);
    EXPECT_EQ(shell_.names(), std::vector<std::string>{"completed"});
    advance(3s);
    EXPECT_EQ(shell_.names(), (std::vector<std::string>{"completed", "ready"}));

    show(30);
    shellPosts(resetCountdownActivateNotification);
    advance(1s);
    EXPECT_TRUE(shows("29"));
    shellPosts(resetCountdownActivateNotification);
    advance(1s);
    EXPECT_TRUE(shows("28"));
    advance(500ms);
    EXPECT_TRUE(shows("28"));
}

TEST(TimerManager, TicksDownAndStopsItselfBelowOne)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    auto manager = std::make_shared<TimerManager>(2);
    std::vector<std::int64_t> seen;
    auto watch = manager->durationPublisher().sink([&](const std::int64_t& v) { seen.push_back(v); });
    manager->startTimer(1.0);
    for (int i = 0; i < 4; ++i) {
        testsupport::ui::manualClock().advance(1s);
        testsupport::drainMainLoop();
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 1, 0}));
    EXPECT_FALSE(manager->hasTimer());
}

TEST_F(CountdownTest, TheRingIsAGradedArcThatSpinsOnceASecond)
{
    auto node = countdownNode(redRing);
    node->setTextColor(vitrane::ui::ColorInfo("", 0, 0, 1, 1, "", vitrane::ui::ColorSelection::rgb));
    show(30, node);
    const auto before = host_->description();
    EXPECT_NE(before.find("Arc(startAngle: -90°, endAngle: 10°, clockwise: false)"), std::string::npos) << before;
    EXPECT_NE(before.find("AngularGradient("), std::string::npos) << before;
    EXPECT_NE(before.find("endAngle: 130°"), std::string::npos) << before;
    EXPECT_EQ(before.find("repeatForever"), std::string::npos) << before;

    // Left: full red (130° to 245° hold the end colour); bottom: 90 of 130 degrees into the
    // gradient; 3 o'clock: the gap; up and left of centre: the clear start colour after 245°.
    auto picture = host_->render();
    EXPECT_TRUE(sameColor(picture.pixel(10, 100), Color(1, 0, 0), 0.05)) << picture.pixel(10, 100).description();
    EXPECT_TRUE(sameColor(picture.pixel(100, 190), Color(1, 0.31, 0.31), 0.06))
        << picture.pixel(100, 190).description();
    EXPECT_TRUE(sameColor(picture.pixel(190, 100), Color::white())) << picture.pixel(190, 100).description();
    EXPECT_TRUE(sameColor(picture.pixel(84, 12), Color::white(), 0.05)) << picture.pixel(84, 12).description();

    shellPosts(resetCountdownActivateNotification);
    testsupport::ui::pumpUntilIdle(*host_);
    const auto spinning = host_->description();
    EXPECT_NE(spinning.find("repeatForever(autoreverses: false)"), std::string::npos) << spinning;
    // A quarter second later the ring has turned a quarter clockwise.
    advance(250ms);
    picture = host_->render();
    EXPECT_TRUE(sameColor(picture.pixel(10, 100), Color(1, 0.31, 0.31), 0.08)) << picture.pixel(10, 100).description();
    EXPECT_TRUE(sameColor(picture.pixel(100, 190), Color::white(), 0.05)) << picture.pixel(100, 190).description();
}

TEST(ResetCountdownWindow, TheRingShowsOnTheDisplay)
{
    const auto provider = testsupport::FixedContentProvider::make();
    auto window
        = platform::gtk::WindowHost::create(ResetCountdownView::make(30, "en_US", countdownNode(redRing), provider),
            platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    const double scale = window->scale();
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(*window, [&](const platform::ui::Bitmap& shot) {
        const auto at
            = [&](double x, double y) { return shot.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
        return sameColor(at(10, 100), Color(1, 0, 0), 0.05) && sameColor(at(190, 100), Color::white(), 0.05);
    })) << window->screenshot().pixel(10, 100).description();
}
