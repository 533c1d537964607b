#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
namespace pui = platform::ui;

namespace {

// A chain of `levels` nodes (the root counts): stacks of the three kinds in turn, each with a
// padding, a corner radius, a background, a shadow and an opacity for the modifier
// chain to apply and a variation for evaluation to resolve, and a red 20×10 box at the bottom.
std::string deepTree(int levels)
{
    const char* kinds[] = {"vstack", "hstack", "zstack"};
    std::string tree = testsupport::nodeJson("vstack",
        R"("viewId": "bottom", "width": 20, "height": 10, "color": {"colorSelection": "Hexadecimal", "hexValue": "FF0000"})");
    for (int level = levels - 1; level >= 1; --level) {
        const std::string properties = R"("viewId": "level)" + std::to_string(level)
            + R"(", "padding": {"allAroundPadding": 1}, "cornerRadius": 2, "opacity": 0.9999,)"
              R"( "color": {"colorSelection": "Hexadecimal", "hexValue": "EEEEEE"}, "shadow": {"radius": 1},)"
              R"( "variations": [)"
            + testsupport::variationJson(true, R"({"spacing": 3})") + "]";
        tree = testsupport::nodeJson(kinds[level % 3], properties, {tree});
    }
    return tree;
}

int depthOf(const ViewData& node)
{
    int depth = 1;
    for (const ViewData* level = &node; !level->views().empty(); level = level->views()[0].get())
        ++depth;
    return depth;
}

// The tree shown through its root's CompositeView under a page store, on this (the main) thread.
struct Page {
    explicit Page(std::shared_ptr<ViewData> tree)
        : root(std::move(tree))
        , host(compositeView(root, testsupport::FixedContentProvider::make()), {600, 400},
              pui::EnvironmentValues().with<CompositeSettingsKey>(CompositeSettings::make()))
    {
    }

    std::shared_ptr<ViewData> root;
    pui::ViewHost host;
};

} // namespace

TEST(DeepTrees, ATreeAtTheNestingLimitIsBuiltEvaluatedLaidOutAndDrawn)
{
    const int limit = ViewData::maximumNestingDepth;
    auto tree = testsupport::decodedNode(deepTree(limit));
    ASSERT_EQ(depthOf(*tree), limit);

    Page page(tree);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(page.host));
    const auto bottom = page.host.frame(pui::ViewId("bottom"));
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->size, (pui::Size{20, 10}));
    const auto outer = page.host.frame(pui::ViewId("level1"));
    ASSERT_TRUE(outer);
    // Each level pads the one below by 1 on every side.
    EXPECT_EQ(outer->size, (pui::Size{20 + 2 * (limit - 1), 10 + 2 * (limit - 1)}));
    const auto centre = testsupport::ui::centerOf(*bottom);
    const auto drawn = page.host.render().pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // Drawn all the way down: the levels' background shows there, not the white window.
    EXPECT_FALSE(testsupport::ui::sameColor(drawn, pui::Color{1, 1, 1, 1})) << drawn.g;

    // A change deep down is evaluated and laid out again.
    tree->views()[0]->setOpacity(0.5);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(page.host));
}

TEST(DeepTrees, OneLevelDeeperTheDeepestNodeIsRefusedAndTheRestShown)
{
    const int limit = ViewData::maximumNestingDepth;
    testsupport::LogSinkCapture log;
    auto tree = testsupport::decodedNode(deepTree(limit + 1));
    EXPECT_EQ(depthOf(*tree), limit);
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries().front().type, LogType::error);
    EXPECT_NE(log.messages().front().find("nests deeper than " + std::to_string(limit) + " levels"), std::string::npos);

    Page page(tree);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(page.host));
    EXPECT_FALSE(page.host.frame(pui::ViewId("bottom")));
    EXPECT_TRUE(page.host.frame(pui::ViewId("level1")));
}
