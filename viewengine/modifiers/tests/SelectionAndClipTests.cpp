#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "viewengine/page/NavigationStackState.h"

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/ClippedModifier.h"
#include "viewengine/modifiers/SelectionClearingModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ClipStyle.h"

using namespace vitrane::ui;
using platform::ui::Color;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::sameColor;

namespace {

std::shared_ptr<ViewData> tagged(std::vector<std::string> tags)
{
    auto data = std::make_shared<ViewData>(ViewType::picker);
    data->setViewTags(std::move(tags));
    return data;
}

std::shared_ptr<ViewData> clipping(bool isClipped, ClipStyle::ClipShape shape, bool antialiased = true)
{
    auto data = std::make_shared<ViewData>(ViewType::vstack);
    data->setIsClipped(isClipped);
    ClipStyle style;
    style.clippingShape = shape;
    style.antialiased = antialiased;
    data->setClipStyle(style);
    return data;
}

platform::ui::Bitmap clipped(const std::shared_ptr<ViewData>& data)
{
    auto provider = std::make_shared<testsupport::FixedContentProvider>();
    ViewHost host(clippedModifier(View(Color::rgb(1, 0, 0)).frame(200, 100), data, provider), {200, 100});
    return host.render();
}

} // namespace

TEST(ClearSelection, TargetsByExactTagOrKey)
{
    auto node = tagged({"size", "colour"});
    const std::string key = node->statePropertyKey();
    using T = Action::IdentifierType;
    EXPECT_TRUE(targetsNode(*node, "colour", T::viewTag));
    EXPECT_FALSE(targetsNode(*node, "Colour", T::viewTag));
    EXPECT_FALSE(targetsNode(*node, key, T::viewTag));
    EXPECT_TRUE(targetsNode(*node, key, T::viewKey));
    EXPECT_FALSE(targetsNode(*node, "size", T::viewKey));
    std::string upper = key;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, key);
    EXPECT_FALSE(targetsNode(*node, upper, T::viewKey));
}

TEST(ClearSelection, ReachesEveryShownViewItTargets)
{
    auto settings = CompositeSettings::make();
    std::map<std::string, int> cleared;
    const std::vector<std::pair<std::string, std::shared_ptr<ViewData>>> nodes
        = {{"a", tagged({"size"})}, {"b", tagged({"size", "x"})}, {"c", tagged({"other"})}};
    std::vector<View> views;
    for (const auto& [name, data] : nodes)
        views.push_back(clearSelection(platform::ui::Text(name), data, [&cleared, name = name] { ++cleared[name]; }));
    auto page = std::make_unique<ViewHost>(
        platform::ui::VStack(views).environment<CompositeSettingsKey>(settings), platform::ui::Size{200, 200});

    settings->clearSelectionPublisher.send({"size", Action::IdentifierType::viewTag});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return cleared["a"] == 1 && cleared["b"] == 1; }));
    settings->clearSelectionPublisher.send({nodes[2].second->statePropertyKey(), Action::IdentifierType::viewKey});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return cleared["c"] == 1; }));
    EXPECT_EQ(cleared, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}}));

    // Gone from the screen: nothing hears the request, nothing is kept for later.
    page.reset();
    settings->clearSelectionPublisher.send({"size", Action::IdentifierType::viewTag});
    testsupport::drainMainLoop();
    EXPECT_EQ(cleared["a"], 1);
}

TEST(Clipping, KeepsOnlyThePartInsideTheNodesShape)
{
    using S = ClipStyle::ClipShape;
    const Color red = Color::rgb(1, 0, 0), white = Color::white();
    struct Case {
        const char* name;
        std::shared_ptr<ViewData> data;
        std::vector<std::pair<platform::ui::Point, Color>> pixels;
    };
    const Case cases[] = {
        {"not clipped", clipping(false, S::circle), {{{5, 5}, red}, {{195, 95}, red}}},
        {"circle", clipping(true, S::circle), {{{100, 50}, red}, {{60, 50}, red}, {{40, 50}, white}, {{100, 3}, red}}},
        {"ellipse", clipping(true, S::ellipse), {{{10, 50}, red}, {{5, 5}, white}, {{100, 3}, red}}},
        {"rectangle", clipping(true, S::rectangle), {{{1, 1}, red}, {{198, 98}, red}}},
    };
    for (const auto& c : cases) {
        const auto bitmap = clipped(c.data);
        for (const auto& [point, colour] : c.pixels) {
            EXPECT_TRUE(sameColor(bitmap.pixel(static_cast<int>(point.x), static_cast<int>(point.y)), colour))
                << c.name << " at " << point.x << ", " << point.y;
        }
    }
}

TEST(Clipping, AliasedEdgesAreHard)
{
    // Along a row through the circle's curved edge, antialiasing leaves blended pixels.
    const auto blended = [](const platform::ui::Bitmap& bitmap) {
        int count = 0;
        for (int y = 0; y < 100; ++y) {
            const Color c = bitmap.pixel(70, y);
            if (!sameColor(c, Color::white()) && !sameColor(c, Color::rgb(1, 0, 0)))
                ++count;
        }
        return count;
    };
    EXPECT_GT(blended(clipped(clipping(true, ClipStyle::ClipShape::circle, true))), 0);
    EXPECT_EQ(blended(clipped(clipping(true, ClipStyle::ClipShape::circle, false))), 0);
}
