#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/PositionActions.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/modifiers/ScrollPositionTriggerModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
using platform::ui::Color;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::positionAction;
using testsupport::ui::pumpUntilIdle;
using Edge = ScrollPositionAction::ScreenEdge;
using Trigger = ScrollPositionAction::Trigger;

namespace {

// A page whose views run their position actions against a standard phone (390 x 844 in
// portrait) and which records the keys of the actions that ran.
struct Page {
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<DeviceProperties> device = DeviceProperties::make();
    std::vector<std::string> ran;
    platform::AnyCancellable subscription = settings->actionPublisher.sink([this](const StateProperties& message) {
        for (const auto& [key, record] : message)
            ran.push_back(key);
    });

    explicit Page(DeviceOrientation orientation = DeviceOrientation::portrait)
    {
        // After the description's own start with the default device, before any view measures.
        platform::DispatchQueue::main().async([device = device, orientation] {
            device->setPreviewDeviceProperties({LivePreviewDevice::phoneStandard, orientation});
        });
    }

    // A 100-point square watched with entry line t1 = 100 and exit line t2 = 50.
    View watched(std::vector<ScrollPositionAction> actions) const
    {
        auto node = std::make_shared<ViewData>(ViewType::color);
        ScrollPositionActionInfo info;
        info.threshold1 = 100;
        info.threshold2 = 50;
        info.positionActions = std::move(actions);
        node->setScrollPositionActionInfo(info);
        return ActionTriggerOnScrollModifier(settings, node, testsupport::FixedContentProvider::make(), device.get())
            .body(View(Color::red()).frame(100, 100));
    }
};

const std::vector<ScrollPositionAction> enteringActions = {
    positionAction("entered", Edge::bottom, Trigger::appear, false),
    positionAction("entered again", Edge::bottom, Trigger::appear, true),
    positionAction("left at the top", Edge::top, Trigger::disappear, false),
    positionAction("back at the top", Edge::top, Trigger::appear, true),
};

} // namespace

TEST(ActionTriggerOnScroll, OnlyNodesWithPositionActionsAreWatched)
{
    const auto settings = CompositeSettings::make();
    const auto provider = testsupport::FixedContentProvider::make();
    auto node = std::make_shared<ViewData>(ViewType::color);
    EXPECT_FALSE(ActionTriggerOnScrollModifier(settings, node, provider).isApplicable());
    ScrollPositionActionInfo info;
    info.positionActions = {positionAction("a", Edge::top, Trigger::appear, false)};
    node->setScrollPositionActionInfo(info);
    EXPECT_TRUE(ActionTriggerOnScrollModifier(settings, node, provider).isApplicable());
}

TEST(ActionTriggerOnScroll, FirstLayoutEntersFromTheBottomOnlyInsideTheScreen)
{
    struct Case {
        double top;
        DeviceOrientation orientation;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {400, DeviceOrientation::portrait, {"entered", "entered again"}},
        {-300, DeviceOrientation::portrait, {}}, // above the screen: no leaving from no status
        {800, DeviceOrientation::portrait, {}}, // below the entry line at 744
        {500, DeviceOrientation::portrait, {"entered", "entered again"}},
        {500, DeviceOrientation::landscape, {}}, // the screen is 390 high: the line is at 290
        {200, DeviceOrientation::landscape, {"entered", "entered again"}},
    };
    for (const auto& c : cases) {
        Page page(c.orientation);
        ViewHost host(
            page.watched(enteringActions).offset(0, c.top).frame(1000, 1000, platform::ui::Alignment::topLeading()),
            {1000, 1000});
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(page.ran, c.ran) << c.top
                                   << (c.orientation == DeviceOrientation::portrait ? " portrait" : " landscape");
    }
}

TEST(ActionTriggerOnScroll, ScrollingRunsTheActionsOfEachCrossing)
{
    Page page;
    const View content = platform::ui::VStack(platform::ui::HorizontalAlignment::leading, 0,
        {View(Color::white()).frame(390, 900), page.watched(enteringActions), View(Color::white()).frame(390, 2000)});
    ViewHost host(platform::ui::ScrollView(content).id("scroll"), {390, 844});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(page.ran.empty());

    // Each offset and what it runs: in over the entry line, back below it, in again (only the
    // retriggering action), out over the exit line at the top, and back down to it.
    const std::vector<std::pair<double, std::vector<std::string>>> steps = {
        {200, {"entered", "entered again"}},
        {0, {}},
        {200, {"entered again"}},
        {1100, {"left at the top"}},
        {960, {}},
        {900, {"back at the top"}},
    };
    for (const auto& [offset, ran] : steps) {
        page.ran.clear();
        ASSERT_TRUE(host.setContentOffset("scroll", {0, offset}));
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(page.ran, ran) << offset;
    }
}
