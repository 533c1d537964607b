#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/PositionActions.h"
#include "viewengine/actions/ScrollPositionTracker.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
using testsupport::positionAction;
using Edge = ScrollPositionAction::ScreenEdge;
using platform::ui::Rect;

namespace {

const platform::ui::Size viewport{400, 800};

ScrollPositionActionInfo thresholds(platform::ui::Axis axis)
{
    ScrollPositionActionInfo info;
    info.axis = axis;
    info.threshold1 = 100;
    info.threshold2 = 50;
    return info;
}

} // namespace

TEST(ScrollPositionTracker, StatusMovesByTheRulesOfTheAxis)
{
    struct Step {
        Rect frame;
        std::optional<ViewStatus> status;
    };
    const auto settings = CompositeSettings::make();
    const auto provider = testsupport::FixedContentProvider::make();
    const std::vector<std::pair<platform::ui::Axis, std::vector<Step>>> journeys = {
        {platform::ui::Axis::vertical,
            {
                {{0, -300, 100, 100}, std::nullopt}, // above the screen: no disappearing from nothing
                {{0, 600, 100, 100}, ViewStatus::onAppear(Edge::bottom)},
                {{0, 750, 100, 100}, ViewStatus::onDisappear(Edge::bottom)},
                {{0, 600, 100, 100}, ViewStatus::onAppear(Edge::bottom)},
                {{0, -80, 100, 100}, ViewStatus::onDisappear(Edge::top)},
                {{0, 600, 100, 100}, ViewStatus::onAppear(Edge::top)}, // back only through the top
                {{0, 750, 100, 100}, ViewStatus::onDisappear(Edge::bottom)},
            }},
        {platform::ui::Axis::horizontal,
            {
                {{350, 0, 100, 100}, std::nullopt},
                {{250, 0, 100, 100}, ViewStatus::onAppear(Edge::trailing)},
                {{350, 0, 100, 100}, ViewStatus::onDisappear(Edge::trailing)},
                {{250, 0, 100, 100}, ViewStatus::onAppear(Edge::trailing)},
                {{-80, 0, 100, 100}, ViewStatus::onDisappear(Edge::leading)},
                {{-40, 0, 100, 100}, ViewStatus::onAppear(Edge::leading)},
            }},
    };
    for (const auto& [axis, steps] : journeys) {
        ScrollPositionTracker tracker;
        const auto info = thresholds(axis);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            tracker.evaluatePosition(steps[i].frame, viewport, info, settings, provider);
            EXPECT_EQ(tracker.viewStatus(), steps[i].status) << "axis " << static_cast<int>(axis) << ", step " << i;
        }
    }
    EXPECT_TRUE(ViewStatus::canTransition(ViewStatus::onAppear(Edge::top), ViewStatus::onDisappear(Edge::bottom)));
    EXPECT_FALSE(ViewStatus::canTransition(std::nullopt, ViewStatus::onDisappear(Edge::top)));
}

TEST(ScrollPositionTracker, HandledActionsAreSkippedAndTheRestStillRun)
{
    const auto settings = CompositeSettings::make();
    const auto provider = testsupport::FixedContentProvider::make();
    std::vector<std::string> ran;
    auto subscription = settings->actionPublisher.sink([&](const StateProperties& message) {
        for (const auto& [key, record] : message)
            ran.push_back(key);
    });
    using Trigger = ScrollPositionAction::Trigger;
    auto info = thresholds(platform::ui::Axis::vertical);
    info.positionActions = {
        positionAction("once", Edge::bottom, Trigger::appear, false),
        positionAction("every time", Edge::bottom, Trigger::appear, true),
        positionAction("left at the top", Edge::top, Trigger::disappear, false),
        positionAction("left at the bottom", Edge::bottom, Trigger::disappear, false),
    };

    ScrollPositionTracker tracker;
    for (const double y : {600.0, 750.0, 600.0, 750.0, 600.0, -80.0})
        tracker.evaluatePosition({0, y, 100, 100}, viewport, info, settings, provider);
    EXPECT_EQ(ran,
        (std::vector<std::string>{
            "once", "every time", "left at the bottom", "every time", "every time", "left at the top"}));
}
