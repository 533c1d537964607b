#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/offers/AppearanceTrigger.h"
#include "content/offers/tests/OfferViewTestSupport.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace offerviewtest;
using Direction = vitrane::ui::ParentVerticalScrollDirection;

namespace {

const std::string triggerActions = R"({"onAppearFromTopActions": [{"action": "setData", "key": "appeared"}],
    "onDisappearToTopActions": [{"action": "setData", "key": "gone"}]})";

// A filter node whose rows are plain 40-point blocks, with the trigger's two action lists.
NodePtr triggerFilter()
{
    std::vector<std::string> sections;
    for (const char* section : {"trade", "pay", "cap"}) {
        const std::string s(section);
        sections.push_back(testsupport::nodeJson("hstack", "",
            {block(s + ".header", "CCCCCC", 100, 40), block(s + ".selected", "00FF00"),
                block(s + ".unselected", "FF0000")}));
    }
    auto node = testsupport::decodedNode(testsupport::nodeJson("custom", R"("content": "offersFilter")", sections));
    node->setGeneralData({triggerActions.begin(), triggerActions.end()});
    return node;
}

NodePtr tallBlock(int height)
{
    return testsupport::decodedNode(block("tall" + std::to_string(height), "EEEEEE", 100, height));
}

// Takes the flag of one run and says whether it was set.
bool took(OfferPage& page, const std::string& key)
{
    return page.settings->stateProperties.erase(key) > 0;
}

} // namespace

TEST(AppearanceTrigger, DisappearingRunsOnlyWhileTheScrollDirectionIsUp)
{
    for (const auto direction : {Direction::noParentScrollView, Direction::origin, Direction::up, Direction::down}) {
        int appeared = 0;
        int disappeared = 0;
        std::optional<pui::State<bool>> shown;
        auto root = testsupport::ui::bodyView([&](pui::BodyContext& context) {
            auto flag = context.state<bool>(true);
            shown = flag;
            pui::View trigger = pui::makeView<vitrane::core::AppearanceTrigger>(
                pui::View(pui::Color::red()).frame(1, 1), [&] { ++appeared; }, [&] { ++disappeared; });
            return *flag ? trigger : pui::View(pui::EmptyView());
        });
        pui::ViewHost host(root.environment<vitrane::ui::ParentVerticalScrollDirectionKey>(
                               pui::Binding<Direction>::constant(direction)),
            {100, 100});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(appeared, 1) << foundation::rawValue(direction);
        shown->set(false);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(disappeared, direction == Direction::up ? 1 : 0) << foundation::rawValue(direction);
        shown->set(true);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(appeared, 2) << foundation::rawValue(direction);
    }
}

TEST(AppearanceTrigger, TheFiltersEdgeScrolledOutUpwardsAndBackRunsEachListOnce)
{
    offertest::OfferPackage world(groupedContent(), {hero});
    OfferPage page(world, {300, 300});
    page.show({triggerFilter(), tallBlock(2000)}, vitrane::ui::ViewType::scrollView);
    // Opening with the filter in view runs the appear actions once.
    EXPECT_TRUE(took(page, "appeared"));
    EXPECT_FALSE(took(page, "gone"));
    const auto trigger = [&] { return page.host->frame(pui::ViewId("cap.header")); };
    ASSERT_TRUE(trigger());

    // Scrolled out at the top while moving up.
    ASSERT_TRUE(page.host->scroll({150, 150}, 0, 400));
    page.pump();
    EXPECT_TRUE(took(page, "gone"));
    EXPECT_FALSE(took(page, "appeared"));
    ASSERT_TRUE(page.host->scroll({150, 150}, 0, 100));
    page.pump();
    EXPECT_FALSE(took(page, "gone")) << "once";

    // Back into view.
    ASSERT_TRUE(page.host->scroll({150, 150}, 0, -500));
    page.pump();
    EXPECT_TRUE(took(page, "appeared"));
    EXPECT_FALSE(took(page, "gone"));
}

TEST(AppearanceTrigger, LeavingAtTheBottomWhileMovingDownRunsNothing)
{
    offertest::OfferPackage world(groupedContent(), {hero});
    OfferPage page(world, {300, 300});
    page.show({tallBlock(600), triggerFilter(), tallBlock(2000)}, vitrane::ui::ViewType::scrollView);
    EXPECT_FALSE(took(page, "appeared")) << "the filter starts out of view";
    ASSERT_TRUE(page.host->scroll({150, 150}, 0, 700));
    page.pump();
    EXPECT_TRUE(took(page, "appeared"));
    ASSERT_TRUE(page.host->scroll({150, 150}, 0, -700));
    page.pump();
    EXPECT_FALSE(took(page, "gone"));
    EXPECT_FALSE(took(page, "appeared"));
}
