#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/modifiers/AppearanceAnimationModifiers.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using platform::ui::Color;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::advanceClock;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;
using AppearType = AnimationInfo::AnimateOnAppearType;

namespace {

// A node that enters from a transparent start over one linear second.
std::shared_ptr<ViewData> enteringNode(AppearType type, const std::function<void(AnimationInfo&)>& change = {})
{
    auto node = std::make_shared<ViewData>(ViewType::color);
    AnimationInfo info;
    info.animateOnAppear = true;
    info.animateOnAppearType = type;
    info.offset = {0, 0};
    info.opacity = 0;
    info.scale = 1;
    info.scrollFromBottomThreshold = 40;
    if (change)
        change(info);
    node->setAnimationInfo(info);
    AnimationInfo entrance;
    entrance.animationType = AnimationInfo::AnimationType::linear;
    entrance.duration = 1;
    node->setAnimateOnAppearAnimationInfo(entrance);
    return node;
}

View entering(const std::shared_ptr<ViewData>& node, bool accessibilityEnabled = false)
{
    return appearanceAnimation(View(Color::red()).frame(100, 100).id("v"), accessibilityEnabled,
        CompositeSettings::make(), node, testsupport::FixedContentProvider::make());
}

// The view with its top `top` points down the window.
View placedAt(const View& view, double top)
{
    return platform::ui::VStack(
        platform::ui::HorizontalAlignment::leading, 0, {View(Color::clear()).frame(400, top), view})
        .frame(400, 600, platform::ui::Alignment::topLeading());
}

// Red drawn at `opacity` over the white page.
Color redAt(double opacity)
{
    const Color red = Color::red();
    const auto over = [opacity](double channel) { return channel * opacity + (1 - opacity); };
    return {over(red.r), over(red.g), over(red.b)};
}

} // namespace

TEST(AppearanceAnimation, TheNodeAsksForItsOwnKindOfEntrance)
{
    struct Case {
        bool animateOnAppear;
        AppearType type;
        bool disableForAccessibility;
        bool accessibilityEnabled;
        bool viewLoad;
        bool scroll;
    };
    const Case cases[] = {
        {true, AppearType::viewLoad, false, false, true, false},
        {true, AppearType::scrollFromBottom, false, false, false, true},
        {false, AppearType::viewLoad, false, false, false, false},
        {true, AppearType::viewLoad, true, false, true, false},
        {true, AppearType::viewLoad, false, true, true, false},
        {true, AppearType::scrollFromBottom, true, true, false, false},
    };
    const auto settings = CompositeSettings::make();
    const auto provider = testsupport::FixedContentProvider::make();
    for (const auto& c : cases) {
        const auto node = enteringNode(c.type, [&](AnimationInfo& info) {
            info.animateOnAppear = c.animateOnAppear;
            info.disableForAccessibility = c.disableForAccessibility;
        });
        EXPECT_EQ(
            AnimateOnViewLoadModifier(c.accessibilityEnabled, settings, node, provider).isApplicable(), c.viewLoad);
        EXPECT_EQ(AnimateOnScrollModifier(c.accessibilityEnabled, settings, node, provider).isApplicable(), c.scroll);
        const View content = View(Color::red()).frame(10, 10);
        if (!c.viewLoad && !c.scroll) {
            EXPECT_EQ(appearanceAnimation(content, c.accessibilityEnabled, settings, node, provider).description(),
                content.description());
        }
    }
}

TEST(AppearanceAnimation, EntranceCurveIsTheNodesOrTheStandardOne)
{
    using Type = AnimationInfo::AnimationType;
    const std::pair<Type, platform::ui::Animation> cases[] = {
        {Type::inherited, platform::ui::Animation::standard()},
        {Type::none, platform::ui::Animation::standard()},
        {Type::easeIn, platform::ui::Animation::easeIn(2)},
    };
    for (const auto& [type, expected] : cases) {
        const auto node = enteringNode(AppearType::viewLoad);
        AnimationInfo entrance;
        entrance.animationType = type;
        entrance.duration = 2;
        node->setAnimateOnAppearAnimationInfo(entrance);
        const AnimateOnViewLoadModifier modifier(
            false, CompositeSettings::make(), node, testsupport::FixedContentProvider::make());
        EXPECT_EQ(modifier.appearAnimation(), expected) << expected.description();
    }
}

TEST(AppearanceAnimation, ViewLoadMovesFromTheStartingLookToTheRestingOne)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const auto node = enteringNode(AppearType::viewLoad, [](AnimationInfo& info) { info.offset = {0, 40}; });
    node->setOffset({10, 0});
    ViewHost host(placedAt(entering(node), 100), {400, 600});
    ASSERT_TRUE(pumpUntilIdle(host));

    EXPECT_EQ(host.presentedFrame("v"), (platform::ui::Rect{0, 140, 100, 100}));
    EXPECT_TRUE(sameColor(host.render().pixel(50, 190), Color::white()));
    advanceClock(host, 500ms);
    EXPECT_EQ(host.presentedFrame("v"), (platform::ui::Rect{5, 120, 100, 100}));
    EXPECT_TRUE(sameColor(host.render().pixel(55, 170), redAt(0.5)));
    advanceClock(host, 600ms);
    EXPECT_EQ(host.presentedFrame("v"), (platform::ui::Rect{10, 100, 100, 100}));
    EXPECT_TRUE(sameColor(host.render().pixel(60, 150), Color::red()));
}

TEST(AppearanceAnimation, AReturningViewAnimatesAgainUnlessOnlyOnce)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    for (const bool onlyOnce : {true, false}) {
        const auto node
            = enteringNode(AppearType::viewLoad, [&](AnimationInfo& info) { info.onlyAnimateOnce = onlyOnce; });
        // A lazy list lets an entry that scrolled just out of sight keep its state.
        std::vector<View> rows{entering(node).frame(400, 100)};
        for (int i = 0; i < 20; ++i)
            rows.push_back(View(Color::white()).frame(400, 100));
        ViewHost host(
            platform::ui::ScrollView(platform::ui::LazyVStack(platform::ui::HorizontalAlignment::center, 0, {}, rows)),
            {400, 300});
        ASSERT_TRUE(pumpUntilIdle(host));
        advanceClock(host, 1100ms);
        EXPECT_TRUE(sameColor(host.render().pixel(200, 50), Color::red())) << onlyOnce;

        ASSERT_TRUE(host.scroll({200, 150}, 0, 150));
        ASSERT_TRUE(pumpUntilIdle(host));
        ASSERT_TRUE(host.scroll({200, 150}, 0, -150));
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_TRUE(sameColor(host.render().pixel(200, 50), onlyOnce ? Color::red() : Color::white())) << onlyOnce;
        advanceClock(host, 500ms);
        EXPECT_TRUE(sameColor(host.render().pixel(200, 50), onlyOnce ? Color::red() : redAt(0.5))) << onlyOnce;
    }
}

TEST(AppearanceAnimation, ScrollFormRestsAtOnceBelowTheBandAndAnimatesWithinIt)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    struct Case {
        double top;
        Color atOnce;
        Color halfWay;
    };
    // Threshold 40: from 50 down the view is taken as there; between 40 and 50 it animates in;
    // at 40 or above it waits.
    const Case cases[] = {
        {300, Color::red(), Color::red()},
        {45, Color::white(), redAt(0.5)},
        {40, Color::white(), Color::white()},
        {20, Color::white(), Color::white()},
    };
    for (const auto& c : cases) {
        ViewHost host(placedAt(entering(enteringNode(AppearType::scrollFromBottom)), c.top), {400, 600});
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_TRUE(sameColor(host.render().pixel(50, static_cast<int>(c.top) + 50), c.atOnce)) << c.top;
        advanceClock(host, 500ms);
        EXPECT_TRUE(sameColor(host.render().pixel(50, static_cast<int>(c.top) + 50), c.halfWay)) << c.top;
    }
}

TEST(AppearanceAnimation, ScrollFormJumpingPastTheBandRestsAtOnce)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const View view = entering(enteringNode(AppearType::scrollFromBottom));
    auto top = std::make_shared<std::optional<platform::ui::State<double>>>();
    ViewHost host(testsupport::ui::bodyView([view, top](platform::ui::BodyContext& context) {
        *top = context.state<double>(30);
        return placedAt(view, ***top);
    }),
        {400, 600});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(sameColor(host.render().pixel(50, 80), Color::white()));
    (*top)->set(60);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(sameColor(host.render().pixel(50, 110), Color::red()));
}

TEST(AppearanceAnimation, InteractiveOpacityFollowsTheTopOfTheView)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const std::pair<double, double> cases[] = {{20, 0.5}, {40, 1}, {100, 1}};
    for (const auto& [top, opacity] : cases) {
        const auto node = enteringNode(AppearType::scrollFromBottom, [](AnimationInfo& info) {
            info.scrollFromBottomIsInteractive = true;
            info.offset = {0, 300}; // the interactive form neither moves nor scales the view
            info.scale = 0.5;
        });
        ViewHost host(placedAt(entering(node), top), {400, 600});
        const int y = static_cast<int>(top) + 50;
        EXPECT_TRUE(sameColor(host.render().pixel(50, y), Color::white())) << "before the first measurement";
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_TRUE(sameColor(host.render().pixel(2, y), redAt(opacity))) << top;
    }
}

TEST(AppearanceAnimation, InteractiveOpacityStaysWithinZeroAndOneForAnyThreshold)
{
    struct Case {
        double minY;
        double threshold;
        double opacity;
    };
    const Case cases[] = {
        {20, 40, 0.5},
        {-20, 40, 0},
        {79, 40, 1},
        {-10, 0, 0},
        {0, 0, 1},
        {-30, -10, 1},
        {5, -10, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnimateOnScrollModifier::interactiveOpacity(c.minY, c.threshold), c.opacity)
            << c.minY << " " << c.threshold;
    }
}
