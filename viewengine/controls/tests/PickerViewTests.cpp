#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/controls/PickerViews.h"
#include "viewengine/controls/tests/ControlTesting.h"
#include "viewengine/controls/tests/PickerTesting.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/CustomPickerStyle.h"
#include "viewengine/properties/PickerConfiguration.h"

using namespace vitrane::ui;
using platform::ui::ViewHost;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::tapAt;

namespace {

// A custom picker named "size" whose templates are blocks named "default" and "selected".
std::shared_ptr<ViewData> customPicker(ViewDataList options, CustomPickerStyle style = {})
{
    auto node = pickers::staticPicker(std::move(options));
    node->setPickerViewStyle(PickerViewStyle::custom);
    node->setPickerConfiguration({"", "size", true, false});
    style.animateSelection = false;
    node->setCustomPickerStyle(style);
    node->modifyViews([](ViewDataList& views) {
        views[1] = controls::block("default");
        views[2] = controls::block("selected");
    });
    return node;
}

std::string publishedSize(const controls::Page& page)
{
    const auto* entry = page.settings->publishedValuesManager().publishedValue("size");
    const auto* text = entry ? entry->value.stringValue() : nullptr;
    return text ? *text : "<none>";
}

bool tapCell(ViewHost& host, const std::string& tag)
{
    pumpUntilIdle(host);
    const auto frame = host.frame(tag);
    return frame && tapAt(host, centerOf(*frame));
}

// Where the option cells are (every cell carries its hint), in reading order.
std::vector<platform::ui::Rect> hintedFrames(const platform::ui::AccessibilityNode& node)
{
    std::vector<platform::ui::Rect> frames;
    if (!node.hint.empty())
        frames.push_back(node.frame);
    for (const auto& child : node.children) {
        const auto inner = hintedFrames(child);
        frames.insert(frames.end(), inner.begin(), inner.end());
    }
    return frames;
}

} // namespace

TEST(PickerView, HintCountsFromOne)
{
    EXPECT_EQ(pickerOptionHint(1, 5), "2 of 5");
    EXPECT_EQ(pickerOptionHint(0, 1), "1 of 1");
}

TEST(CustomPickerView, TheSelectedCellIsNoButtonAndATapMovesTheSelection)
{
    const controls::Page page;
    auto node = customPicker({pickers::option("a"), pickers::option("b"), pickers::option("c")});
    node->setActions({controls::action("picked")});
    node->setUserEvents({controls::userEvent(UserEventTrigger::valueChanged, "changed")});
    ViewHost host(page.factoryView(node), {600, 200});
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "0");
    std::string tree = host.accessibilityTree().description();
    EXPECT_NE(tree.find("hint \"1 of 3\" [isButton isSelected]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("hint \"2 of 3\""), std::string::npos) << tree;

    page.journal->clear();
    // The selected cell does not react.
    tapCell(host, "0");
    pumpUntilIdle(host);
    EXPECT_TRUE(page.journal->empty());

    ASSERT_TRUE(tapCell(host, "2"));
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "2");
    // Besides the publication reaching the provider, the actions and the event.
    EXPECT_EQ(*page.journal, (controls::Journal{"content size", "action picked", "event changed"}));
    tree = host.accessibilityTree().description();
    EXPECT_NE(tree.find("hint \"3 of 3\" [isButton isSelected]"), std::string::npos) << tree;

    // The earlier choice is a button again.
    ASSERT_TRUE(tapCell(host, "0"));
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "0");
}

TEST(CustomPickerView, AStaticPickerAskingForSeveralStillChooses)
{
    const controls::Page page;
    CustomPickerStyle style;
    style.supportsMultiSelection = true;
    auto node = customPicker({pickers::option("a"), pickers::option("b")}, style);
    ViewHost host(page.factoryView(node), {600, 200});
    ASSERT_TRUE(tapCell(host, "1"));
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "1");
}

TEST(CustomPickerView, OptionsSharingATagAreChosenTogether)
{
    const controls::Page page;
    page.provider->texts["shared"] = "same";
    auto node = customPicker({pickers::option("a"), pickers::option("b", "shared"), pickers::option("c", "shared")});
    ViewHost host(page.factoryView(node), {600, 200});
    ASSERT_TRUE(tapCell(host, "same"));
    pumpUntilIdle(host);
    const std::string tree = host.accessibilityTree().description();
    EXPECT_NE(tree.find("hint \"2 of 3\" [isButton isSelected]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("hint \"3 of 3\" [isButton isSelected]"), std::string::npos) << tree;
}

TEST(CustomPickerView, GridColumnsFollowTheOptions)
{
    struct Case {
        int options;
        std::int64_t columns;
        bool autoAdjust;
        CustomPickerStyle::Layout layout;
        bool lazy;
        int cellsInFirstRow;
    };
    using L = CustomPickerStyle::Layout;
    const std::vector<Case> cases{
        {3, 5, true, L::grid, false, 3},
        {7, 5, true, L::grid, false, 5},
        {3, 0, false, L::grid, false, 0},
        {3, 2, false, L::horizontallyCenteredGrid, true, 2},
        // The column and the row lay every option out whatever the columns say.
        {3, 2, false, L::vertical, true, 1},
        {3, 2, false, L::horizontal, false, 3},
    };
    for (const auto& item : cases) {
        const controls::Page page;
        ViewDataList options;
        for (int i = 0; i < item.options; ++i)
            options.push_back(pickers::option("o" + std::to_string(i), "tag" + std::to_string(i)));
        for (int i = 0; i < item.options; ++i)
            page.provider->texts["tag" + std::to_string(i)] = "t" + std::to_string(i);
        CustomPickerStyle style;
        style.layout = item.layout;
        style.columns = item.columns;
        style.autoAdjustNumberOfColumns = item.autoAdjust;
        style.isLazy = item.lazy;
        auto node = customPicker(std::move(options), style);
        // Each cell gets its own identity through the option's tag binding.
        ViewHost host(page.factoryView(node), {1200, 800});
        pumpUntilIdle(host);
        const auto cells = hintedFrames(host.accessibilityTree());
        const auto firstRow = std::count_if(cells.begin(), cells.end(),
            [&](const auto& frame) { return !cells.empty() && frame.origin.y == cells.front().origin.y; });
        EXPECT_EQ(cells.size(), item.cellsInFirstRow == 0 ? 0u : static_cast<std::size_t>(item.options));
        EXPECT_EQ(firstRow, item.cellsInFirstRow) << item.options << " options, " << item.columns << " columns";
    }
}

TEST(PickerView, ChoosesTheSystemPickerUnlessTheNodeItselfIsCustom)
{
    const controls::Page page;
    auto node = pickers::staticPicker({pickers::option("a")});
    node->setPickerViewStyle(PickerViewStyle::default_);
    controls::vary(*node, [](ViewData& varied) { varied.setPickerViewStyle(PickerViewStyle::custom); });
    ViewHost host(page.factoryView(node), {400, 200});
    pumpUntilIdle(host);
    EXPECT_NE(host.description().find("Picker"), std::string::npos);
    EXPECT_EQ(host.accessibilityTree().description().find("1 of 1"), std::string::npos);

    auto old = std::make_shared<ViewData>();
    old->setViews({pickers::option("Options")});
    (void)pickerView(old, page.provider);
    EXPECT_EQ(old->views().size(), 3u);
}

TEST(SystemPickerView, ResetAndClearRequestsReachTheManager)
{
    const controls::Page page;
    auto node = pickers::staticPicker({pickers::option("a"), pickers::option("b")});
    node->setPickerConfiguration({"", "size", true, false});
    node->setViewTags({"sizes"});
    ViewHost host(page.factoryView(node), {400, 200});
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "0");
    page.settings->clearSelectionPublisher.send({"sizes", Action::IdentifierType::viewTag});
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "<none>");
    page.settings->resetSelectionPublisher.send({"sizes", Action::IdentifierType::viewTag});
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "0");
}

TEST(SystemPickerView, ChoosingRunsTheFirstOptionOfATagAndTheChosenOneRunsNothing)
{
    const controls::Page page;
    page.provider->texts["shared"] = "same";
    auto first = pickers::option("first", "shared");
    first->setActions({controls::action("first")});
    auto second = pickers::option("second", "shared");
    second->setActions({controls::action("second")});
    auto node = pickers::staticPicker({pickers::option("zero"), first, second});
    node->setPickerConfiguration({"", "size", true, false});
    node->setActions({controls::action("picker")});
    ViewHost host(page.factoryView(node), {600, 200});
    pumpUntilIdle(host);
    // Options sharing a tag share one row.
    EXPECT_TRUE(host.frame("first"));
    EXPECT_FALSE(host.frame("second"));

    page.journal->clear();
    ASSERT_TRUE(tapCell(host, "zero"));
    pumpUntilIdle(host);
    EXPECT_TRUE(page.journal->empty());

    ASSERT_TRUE(tapCell(host, "first"));
    pumpUntilIdle(host);
    EXPECT_EQ(publishedSize(page), "same");
    EXPECT_EQ(*page.journal, (controls::Journal{"content size", "action picker", "action first"}));
}
