#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/DynamicTypeModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"

using namespace vitrane::ui;
using platform::ui::View;
namespace pui = platform::ui;
using Size = DynamicTypeSize;
using Category = pui::ContentSizeCategory;

namespace {

std::shared_ptr<ContentProvider> provider()
{
    return std::make_shared<testsupport::FixedContentProvider>();
}

std::shared_ptr<ViewData> scrollingNode(DynamicScrollingBehavior behavior)
{
    auto node = std::make_shared<ViewData>(ViewType::vstack);
    node->setDynamicScrollingBehavior(behavior);
    return node;
}

bool wrapsInScrollView(const View& view)
{
    return view.description().find("ScrollView") != std::string::npos;
}

} // namespace

TEST(DynamicScrolling, TheDefaultNeverWraps)
{
    const View content = pui::Text("a");
    auto node = std::make_shared<ViewData>(ViewType::vstack);
    EXPECT_EQ(
        dynamicScrolling(content, node, pui::AxisSet::onlyVertical(), provider()).description(), content.description());
    for (Size size : {Size::xSmall, Size::accessibility5})
        EXPECT_FALSE(DynamicScrollingModifier(size, node, pui::AxisSet::onlyVertical(), provider()).isApplicable());
}

TEST(DynamicScrolling, TheTypeSizeTriggerScrollsOnlyAboveItsThreshold)
{
    struct Case {
        std::optional<Size> threshold;
        Size environment;
        bool scrolls;
    };
    const std::vector<Case> cases{
        {Size::xLarge, Size::xLarge, false},
        {Size::xLarge, Size::xxLarge, true},
        {Size::xLarge, Size::small, false},
        {std::nullopt, Size::accessibility5, false},
    };
    for (const Case& c : cases) {
        auto node = scrollingNode({true, DynamicScrollingBehavior::TriggerType::dynamicType, c.threshold});
        const DynamicScrollingModifier modifier(c.environment, node, pui::AxisSet::onlyHorizontal(), provider());
        EXPECT_TRUE(modifier.isApplicable());
        EXPECT_EQ(wrapsInScrollView(modifier.body(pui::Text("a"))), c.scrolls)
            << static_cast<int>(c.environment) << " " << c.threshold.has_value();
    }

    // A variation that switches it off while it holds.
    auto node = scrollingNode({true, DynamicScrollingBehavior::TriggerType::dynamicType, Size::xLarge});
    auto off = std::make_shared<ViewData>();
    off->setDynamicScrollingBehavior({false, DynamicScrollingBehavior::TriggerType::automatic, Size::small});
    node->setVariations({ViewDataVariation("off", Condition::any(), off)});
    EXPECT_FALSE(
        DynamicScrollingModifier(Size::accessibility5, node, pui::AxisSet::onlyVertical(), provider()).isApplicable());
}

TEST(DynamicScrolling, AutomaticShowsFittingContentAloneAndTooTallContentInAScrollView)
{
    auto node = scrollingNode({true, DynamicScrollingBehavior::TriggerType::automatic, std::nullopt});
    std::vector<View> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(View(pui::Color::gray(0.5)).frame(100, 40).id("row-" + std::to_string(i)));
    const View stack = pui::VStack(pui::HorizontalAlignment::center, 0, cells);
    const View page = dynamicScrolling(stack, node, pui::AxisSet::onlyVertical(), provider())
                          .environment<CompositeSettingsKey>(CompositeSettings::make());
    pui::ViewHost host(page, {100, 300});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    // 200 points fit in 300: the stack alone, centred.
    EXPECT_EQ(host.frame("row-0")->minY(), 50);
    host.setSize({100, 120});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    // Not in 120: a scroll view from the top instead of the stack spilling over both edges.
    EXPECT_EQ(host.frame("row-0")->minY(), 0);
    EXPECT_TRUE(host.scroll({50, 60}, 0, 40));
}

TEST(DynamicTypeSizeRange, LimitsTheSizesAndOffersTheViewerBeyondThem)
{
    const View content = pui::Text("a");
    struct Case {
        const char* name;
        DynamicTypeSizeRange range;
        Size environment;
        std::optional<View> expected; // none: left out
    };
    DynamicTypeSizeRange fixedWithoutSize;
    fixedWithoutSize.rangeType = DynamicTypeSizeRange::RangeType::fixed;
    const std::vector<Case> cases{
        {"fixed large at xLarge", DynamicTypeSizeRange::fixed(Size::large), Size::xLarge,
            content.dynamicTypeSize(Category::large).accessibilityShowsLargeContentViewer()},
        {"fixed large at large", DynamicTypeSizeRange::fixed(Size::large), Size::large,
            content.dynamicTypeSize(Category::large)},
        {"fixed without a size", fixedWithoutSize, Size::xLarge, std::nullopt},
        {"equal bounds", DynamicTypeSizeRange::range(Size::large, Size::large), Size::xLarge, std::nullopt},
        {"reversed bounds", DynamicTypeSizeRange::range(Size::xLarge, Size::large), Size::xLarge, std::nullopt},
        {"up to large at accessibility1", DynamicTypeSizeRange::lessThanOrEqualTo(Size::large), Size::accessibility1,
            content.dynamicTypeSize(Category::extraSmall, Category::large).accessibilityShowsLargeContentViewer()},
        {"from small at accessibility5", DynamicTypeSizeRange::greaterThanOrEqualTo(Size::small), Size::accessibility5,
            content.dynamicTypeSize(Category::small, Category::accessibilityExtraExtraExtraLarge)},
        {"small to large at medium", DynamicTypeSizeRange::range(Size::small, Size::large), Size::medium,
            content.dynamicTypeSize(Category::small, Category::large)},
    };
    for (const Case& c : cases) {
        auto node = std::make_shared<ViewData>(ViewType::text);
        node->setDynamicTypeSizeRange(c.range);
        const DynamicTypeSizeRangeModifier modifier(c.environment, node, provider());
        EXPECT_EQ(modifier.isApplicable(), c.expected.has_value()) << c.name;
        EXPECT_EQ(modifier.body(content).description(), c.expected.value_or(content).description()) << c.name;
    }
    EXPECT_FALSE(DynamicTypeSizeRangeModifier(Size::xLarge, std::make_shared<ViewData>(), provider()).isApplicable());
}
