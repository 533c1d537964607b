#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/modifiers/ScrollModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ContentMargin.h"

using namespace vitrane::ui;
using platform::ui::View;
namespace pui = platform::ui;

namespace {

std::shared_ptr<ContentProvider> provider()
{
    return std::make_shared<testsupport::FixedContentProvider>();
}

} // namespace

TEST(ScrollModifiers, TheSettingsGroupAndTheTargetLayoutFollowTheNode)
{
    const View content = pui::Text("rows");
    struct Case {
        const char* name;
        std::function<void(ViewData&)> setUp;
        View group;
        View layout;
    };
    const auto bounce = [&](pui::ScrollBounceBehavior behavior) {
        return pui::scrollBounceBehavior(content, behavior, pui::AxisSet::onlyVertical());
    };
    const std::vector<Case> cases{
        {"defaults", [](ViewData&) {}, pui::scrollClipDisabled(bounce(pui::ScrollBounceBehavior::automatic), false),
            content},
        {"always bounces, vertically only",
            [](ViewData& node) { node.setScrollBounceBehavior(QVUIScrollBounceBehavior::always); },
            pui::scrollClipDisabled(bounce(pui::ScrollBounceBehavior::always), false), content},
        {"based on size", [](ViewData& node) { node.setScrollBounceBehavior(QVUIScrollBounceBehavior::basedOnSize); },
            pui::scrollClipDisabled(bounce(pui::ScrollBounceBehavior::basedOnSize), false), content},
        {"not clipped", [](ViewData& node) { node.setScrollClipsContent(false); },
            pui::scrollClipDisabled(bounce(pui::ScrollBounceBehavior::automatic), true), content},
        {"paging", [](ViewData& node) { node.setScrollTargetBehavior(ScrollViewTargetBehavior::paging); },
            pui::scrollTargetBehavior(pui::scrollClipDisabled(bounce(pui::ScrollBounceBehavior::automatic), false),
                pui::ScrollTargetBehavior::paging()),
            content},
        {"a margin all around beats the sides",
            [](ViewData& node) {
                node.setContentMargin({{8, 3, 0, 0, 0}, ContentMargin::MarginPlacement::scrollContent});
            },
            pui::scrollClipDisabled(pui::contentMargins(bounce(pui::ScrollBounceBehavior::automatic),
                                        pui::EdgeInsets::all(8), pui::ContentMarginPlacement::scrollContent),
                false),
            content},
        {"the sides without it",
            [](ViewData& node) {
                node.setContentMargin({{0, 3, 4, 5, 6}, ContentMargin::MarginPlacement::automatic});
            },
            pui::scrollClipDisabled(
                pui::contentMargins(bounce(pui::ScrollBounceBehavior::automatic), pui::EdgeInsets{3, 5, 4, 6}), false),
            content},
        {"view-aligned", [](ViewData& node) { node.setScrollTargetBehavior(ScrollViewTargetBehavior::viewAligned); },
            pui::scrollTargetBehavior(pui::scrollClipDisabled(bounce(pui::ScrollBounceBehavior::automatic), false),
                pui::ScrollTargetBehavior::viewAligned(pui::ScrollTargetBehavior::LimitBehavior::automatic)),
            pui::scrollTargetLayout(content, true)},
    };
    for (const Case& c : cases) {
        auto node = std::make_shared<ViewData>(ViewType::scrollView);
        c.setUp(*node);
        EXPECT_EQ(QVScrollViewModifiers(CompositeSettings::make(), node, provider()).body(content).description(),
            c.group.description())
            << c.name;
        EXPECT_EQ(ScrollTargetLayoutModifier(node, provider()).body(content).description(), c.layout.description())
            << c.name;
    }
}

namespace {

// An auto-scrolling scroll view of 200 x 200 over 30 rows of 40 points ("row-0" ...).
View rows(const std::shared_ptr<ViewData>& node, const std::shared_ptr<CompositeSettings>& settings)
{
    std::vector<View> cells;
    for (int i = 0; i < 30; ++i)
        cells.push_back(View(pui::Color::gray(0.5)).frame(200, 40).id("row-" + std::to_string(i)));
    View scroll = pui::ScrollView(pui::VStack(pui::HorizontalAlignment::center, 0, cells)).frame(200, 200);
    return autoScrolling(scroll, node, settings, provider());
}

CompositeSettings::ScrollToViewMessage request(std::string key, std::string id)
{
    CompositeSettings::ScrollToViewMessage message{std::move(key), {}};
    message.info.scrollToViewId = std::move(id);
    message.info.anchor = UnitPointInfo::top;
    message.info.animationInfo.animationType = AnimationInfo::AnimationType::none;
    return message;
}

} // namespace

TEST(ScrollModifiers, AnAutoScrollingViewScrollsToTheChildARequestForItsKeyNames)
{
    auto settings = CompositeSettings::make();
    auto node = std::make_shared<ViewData>(ViewType::scrollView);
    node->setIsAutoScrollable(true);
    pui::ViewHost host(rows(node, settings), {200, 200});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));

    for (const auto& ignored : {request("another", "row-20"), request(node->statePropertyKey(), "")}) {
        settings->scrollToViewPublisher.send(ignored);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame("row-0")->minY(), 0);
    }
    // Without an animation the row is in place as soon as the request is handled.
    settings->scrollToViewPublisher.send(request(node->statePropertyKey(), "row-20"));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_FALSE(host.isAnimating());
    EXPECT_EQ(host.frame("row-20")->minY(), 0);
}

TEST(ScrollModifiers, AutoScrollingFollowsAVariationOnlyWhileItHolds)
{
    for (bool holds : {true, false}) {
        auto settings = CompositeSettings::make();
        auto node = std::make_shared<ViewData>(ViewType::scrollView);
        auto varied = std::make_shared<ViewData>();
        varied->setIsAutoScrollable(true);
        node->setVariations({ViewDataVariation("scrolls", holds ? Condition::any() : Condition::never(), varied)});
        pui::ViewHost host(rows(node, settings), {200, 200});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        settings->scrollToViewPublisher.send(request(node->statePropertyKey(), "row-10"));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame("row-10")->minY(), holds ? 0 : 400) << holds;
    }
}
