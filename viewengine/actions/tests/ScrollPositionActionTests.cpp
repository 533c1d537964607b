#include <gtest/gtest.h>

#include <string>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/actions/ScrollPositionActionInfo.h"

using namespace vitrane::ui;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::failsToDecode;

TEST(ScrollPositionActionTests, InfoFallsBackPerKeyAndOneBadActionEmptiesTheList)
{
    const auto fromEmpty = decoded<ScrollPositionActionInfo>("{}");
    EXPECT_EQ(fromEmpty.axis, platform::ui::Axis::vertical);
    EXPECT_EQ(fromEmpty.threshold1, 0);
    EXPECT_TRUE(fromEmpty.positionActions.empty());
    for (const char* axis : {"2", "\"horizontal\"", "-1", "0.5"})
        EXPECT_EQ(decoded<ScrollPositionActionInfo>(std::string(R"({"axis": )") + axis + "}").axis,
            platform::ui::Axis::vertical)
            << axis;
    EXPECT_EQ(decoded<ScrollPositionActionInfo>(R"({"axis": 0})").axis, platform::ui::Axis::horizontal);

    const auto info = decoded<ScrollPositionActionInfo>(
        R"({"threshold1": 40, "positionActions": [{"edge": "bottom", "trigger": "disappear", "retrigger": true},
            {"id": "not a uuid", "edge": "Bottom", "action": 5}]})");
    ASSERT_EQ(info.positionActions.size(), 2u);
    EXPECT_EQ(info.threshold1, 40);
    EXPECT_EQ(info.positionActions[0].edge, ScrollPositionAction::ScreenEdge::bottom);
    EXPECT_EQ(info.positionActions[0].trigger, ScrollPositionAction::Trigger::disappear);
    EXPECT_TRUE(info.positionActions[0].retrigger);
    EXPECT_EQ(info.positionActions[1].edge, ScrollPositionAction::ScreenEdge::top);
    EXPECT_NE(info.positionActions[0].id, info.positionActions[1].id);
    EXPECT_TRUE(decoded<ScrollPositionActionInfo>(R"({"positionActions": [{}, 3]})").positionActions.empty());
    EXPECT_TRUE(failsToDecode<ScrollPositionAction>("[]"));

    const auto json = encoded(info);
    EXPECT_EQ(json.at("axis"), 1);
    EXPECT_EQ(json.at("positionActions").at(0).as_object().size(), 5u);
    testsupport::expectRoundTrip(info);
    EXPECT_EQ(displayName(ScrollPositionAction::ScreenEdge::trailing), "Trailing");
    EXPECT_EQ(displayName(ScrollPositionAction::Trigger::appear), "Appear");
}
