#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/controls/MultiLevelPickerManager.h"
#include "viewengine/controls/MultiLevelPickerView.h"
#include "viewengine/controls/tests/MultiLevelPickerTesting.h"
#include "viewengine/properties/CascadeAnimationInfo.h"

using namespace vitrane::ui;
using platform::ui::ViewHost;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::tapAt;

namespace {

using Options = std::vector<MultiLevelPickerOption>;

Options numbered(int count)
{
    Options options;
    for (int i = 1; i <= count; ++i)
        options.push_back({"o" + std::to_string(i), "o" + std::to_string(i), std::nullopt});
    return options;
}

bool tap(ViewHost& host, const std::string& id)
{
    pumpUntilIdle(host);
    const auto frame = host.frame(id);
    if (!frame || !tapAt(host, centerOf(*frame)))
        return false;
    pumpUntilIdle(host);
    return true;
}

// Whether the view's frame lies wholly inside the window's height.
bool inView(const ViewHost& host, const std::string& id, double height)
{
    const auto frame = host.frame(id);
    return frame && frame->minY() >= 0 && frame->maxY() <= height;
}

void configure(ViewData& node, std::int64_t columns, bool autoScroll)
{
    auto configuration = node.multiLevelPickerConfiguration();
    configuration.numberOfColumns = columns;
    configuration.autoScrollToPreviousSelection = autoScroll;
    configuration.animateScrollToPreviousSelection = false;
    node.setMultiLevelPickerConfiguration(configuration);
}

} // namespace

TEST(MultiLevelPickerView, TheBandFollowsTheRowOfTheHighlightedOption)
{
    struct Case {
        int options;
        std::int64_t columns;
        int highlighted; // 1-based; 0 for none
        std::size_t insertionIndex;
    };
    const std::vector<Case> cases{
        {7, 3, 2, 3}, {7, 3, 7, 7}, {7, 3, 0, 3}, {7, 2, 3, 4}, {3, 0, 2, 2}, {3, -4, 0, 1}, {0, 2, 0, 0}};
    for (const auto& item : cases) {
        const auto options = numbered(item.options);
        const auto highlighted = item.highlighted ? options[item.highlighted - 1] : MultiLevelPickerOption{};
        EXPECT_EQ(secondaryPickerInsertionIndex(options, highlighted, multiLevelPickerColumnCount(item.columns)),
            item.insertionIndex)
            << item.options << " options, " << item.columns << " columns, " << item.highlighted;
    }
    EXPECT_EQ(secondaryPickerIdentifier(4), "selector 4");
    EXPECT_EQ(multiLevelPickerColumnCount(1LL << 40), 1000u);
    // The sub-options are part of an option's cell id.
    EXPECT_NE(multiLevelPickerCellId({"a", "a", std::nullopt}), multiLevelPickerCellId({"a", "a", Options()}));
}

TEST(MultiLevelPickerView, ScrollsBackToTheCentreOnlyWithThreeRowsBelow)
{
    const auto options = numbered(10);
    EXPECT_EQ(previousSelectionAnchor(options, options[3], 2), platform::ui::UnitPoint::center());
    EXPECT_EQ(previousSelectionAnchor(options, options[4], 2), std::nullopt);
    EXPECT_EQ(previousSelectionAnchor(options, {}, 2), platform::ui::UnitPoint::center());
}

TEST(MultiLevelPickerView, AChoiceOpensTheBandBelowItsRowAndASubOptionCompletesIt)
{
    const twolevel::Page page;
    page.items({"a", "b", "c", "d"}, {{"a", {"x", "y"}}, {"b", {"z"}}, {"c", {}}});
    const auto node = twolevel::picker();
    ViewHost host(page.factoryView(node), {400, 600});
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("Header:"));

    // A primary with sub-options only opens its band, below its row and above the next one.
    ASSERT_TRUE(tap(host, "Default:b"));
    ASSERT_TRUE(host.frame("Selected:b"));
    const auto header = host.frame("Header:");
    ASSERT_TRUE(header);
    EXPECT_GE(header->minY(), host.frame("Selected:b")->maxY());
    EXPECT_LT(header->maxY(), host.frame("Default:c")->minY());
    EXPECT_TRUE(host.frame("Default:z"));
    EXPECT_TRUE(host.frame(secondaryPickerIdentifier(2)));
    EXPECT_TRUE(page.takePublished().empty());
    // Every tap within the view runs the node's actions (the common behaviour's gesture).
    EXPECT_EQ(page.takeJournal(), (controls::Journal{"action picked"}));

    // A sub-option completes the choice, closes the presentation and keeps the band open.
    ASSERT_TRUE(tap(host, "Default:z"));
    EXPECT_EQ(page.publishedText("size"), "z");
    const controls::Journal committed{"action picked", "dismiss", "event changed", "action picked"};
    EXPECT_EQ(page.takeJournal(), committed);
    EXPECT_TRUE(host.frame("Selected:z"));
    EXPECT_TRUE(host.frame("Header:"));

    // The highlighted primary again: the band comes back without a highlight, nothing is chosen.
    ASSERT_TRUE(tap(host, "Selected:b"));
    EXPECT_TRUE(host.frame("Default:z"));
    EXPECT_TRUE(host.frame("Header:"));
    EXPECT_EQ(page.publishedText("size"), "z");
    EXPECT_EQ(page.takeJournal(), (controls::Journal{"action picked"}));

    // Another primary with sub-options moves the band below its own row.
    ASSERT_TRUE(tap(host, "Default:a"));
    EXPECT_TRUE(host.frame("Default:x"));
    EXPECT_LT(host.frame("Header:")->maxY(), host.frame("Default:c")->minY());
    EXPECT_FALSE(host.frame("Default:z"));

    // An empty list of sub-options chooses at once and closes the band.
    ASSERT_TRUE(tap(host, "Default:c"));
    EXPECT_EQ(page.publishedText("size"), "c");
    page.takeJournal();
    EXPECT_FALSE(host.frame("Header:"));
    EXPECT_TRUE(host.frame("Selected:c"));
}

TEST(MultiLevelPickerView, ShowsAStoredChoiceAndScrollsBackToIt)
{
    struct Case {
        std::string stored;
        bool autoScroll;
        std::string shown;
        bool inView;
    };
    // Twelve options in two columns, 55 points a row: rows from the fourth lie below 200 points.
    const std::vector<Case> cases{
        // Opening the band scrolls to it whatever the configuration says.
        {"z", false, "Header:", true},
        {"z", true, "Selected:z", true},
        {"o11", true, "Selected:o11", true},
        {"o11", false, "Selected:o11", false},
    };
    for (const auto& item : cases) {
        const twolevel::Page page;
        std::vector<std::string> items;
        for (int i = 1; i <= 12; ++i)
            items.push_back("o" + std::to_string(i));
        page.items(items, {{"o10", {"z"}}});
        page.publishFromElsewhere("size", StringPublishedValue{item.stored});
        const auto node = twolevel::picker();
        configure(*node, 2, item.autoScroll);
        ViewHost host(page.factoryView(node), {400, 200});
        pumpUntilIdle(host);
        EXPECT_EQ(inView(host, item.shown, 200), item.inView) << item.stored << " " << item.autoScroll;
        if (item.stored == "z") {
            EXPECT_TRUE(host.frame("Selected:o10"));
        }
        EXPECT_TRUE(page.takeJournal().empty());
    }
}

TEST(MultiLevelPickerView, FollowsChoicesMadeElsewhereAndThePagesRequests)
{
    const twolevel::Page page;
    page.items({"a", "b", "c"}, {{"a", {"x"}}, {"b", {"z"}}, {"c", {}}});
    const auto node = twolevel::picker();
    node->setViewTags({"sizes"});
    ViewHost host(page.factoryView(node), {400, 600});
    pumpUntilIdle(host);

    page.publishFromElsewhere("size", StringPublishedValue{"z"});
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("Selected:b"));
    EXPECT_TRUE(host.frame("Selected:z"));
    EXPECT_TRUE(page.takeJournal().empty());

    page.settings->clearSelectionPublisher.send({"sizes", Action::IdentifierType::viewTag});
    pumpUntilIdle(host);
    EXPECT_EQ(page.publishedText("size"), "<none>");
    EXPECT_FALSE(host.frame("Header:"));
    EXPECT_FALSE(host.frame("Selected:b"));

    // Reset chooses the first primary alone, and the highlight follows.
    ASSERT_TRUE(tap(host, "Default:b"));
    page.settings->resetSelectionPublisher.send({"sizes", Action::IdentifierType::viewTag});
    pumpUntilIdle(host);
    EXPECT_EQ(page.publishedText("size"), "a");
    EXPECT_FALSE(host.frame("Header:"));
    EXPECT_TRUE(host.frame("Selected:a"));
}

TEST(MultiLevelPickerView, RendersOfTheParentRepeatNoChoice)
{
    const twolevel::Page page;
    page.items({"a", "b"}, {{"a", {"x"}}, {"b", {"z"}}});
    const auto node = twolevel::picker();
    ViewHost host(page.factoryView(node), {400, 600});
    ASSERT_TRUE(tap(host, "Default:b"));
    ASSERT_TRUE(tap(host, "Default:z"));
    ASSERT_EQ(page.takeJournal(),
        (controls::Journal{"action picked", "action picked", "dismiss", "event changed", "action picked"}));
    page.takePublished();

    // Each announcement of the page's store builds the picker and its manager again.
    for (int i = 0; i < 3; ++i) {
        page.settings->sendObjectWillChange();
        pumpUntilIdle(host);
    }
    EXPECT_TRUE(page.takeJournal().empty());
    EXPECT_TRUE(page.takePublished().empty());
    EXPECT_EQ(page.publishedText("size"), "z");
    EXPECT_TRUE(host.frame("Selected:z"));
}

TEST(MultiLevelPickerView, TheBandsPartsComeInOneAfterAnother)
{
    using namespace std::chrono_literals;
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const twolevel::Page page;
    page.items({"a", "b"}, {{"a", {"x"}}, {"b", {"z"}}});
    const auto node = twolevel::picker();
    CascadeAnimationInfo cascade;
    cascade.isEnabled = true;
    cascade.startingYOffset = 40;
    cascade.delay = 0.5;
    cascade.animationInfo.animationType = AnimationInfo::AnimationType::linear;
    cascade.animationInfo.duration = 1;
    node->setCascadeAnimationInfo(cascade);
    ViewHost host(page.factoryView(node), {400, 600});
    ASSERT_TRUE(tap(host, "Default:b"));
    const auto header = *host.frame("Header:");
    const auto cell = *host.frame("Default:z");
    EXPECT_EQ(host.presentedFrame("Header:"), header.offsetBy(0, 40));
    EXPECT_EQ(host.presentedFrame("Default:z"), cell.offsetBy(0, 40));
    testsupport::ui::advanceClock(host, 1s);
    EXPECT_EQ(host.presentedFrame("Header:"), header);
    EXPECT_EQ(host.presentedFrame("Default:z"), cell.offsetBy(0, 20));
    testsupport::ui::advanceClock(host, 500ms);
    EXPECT_EQ(host.presentedFrame("Default:z"), cell);
}

TEST(MultiLevelPickerView, AnOptionLikeTheEmptyOneIsNeverDrawnHighlighted)
{
    const twolevel::Page page;
    // An item without identifier on a picker of one level is the empty option, and the default.
    page.items({"", "a"});
    ViewHost host(page.factoryView(twolevel::picker(false)), {400, 300});
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("Default:"));
    EXPECT_FALSE(host.frame("Selected:"));
    ASSERT_TRUE(tap(host, "Default:a"));
    EXPECT_TRUE(host.frame("Selected:a"));
    ASSERT_TRUE(tap(host, "Default:"));
    EXPECT_FALSE(host.frame("Selected:"));
    EXPECT_TRUE(host.frame("Default:a"));
}
