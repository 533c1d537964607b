// Context menus, help texts, redacted text and search fields on the real runtime: secondary
// clicks and taps at points, the tooltips a host collects, pixels, the accessibility tree.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ContextMenu.h"
#include "platform/ui/controls/Help.h"
#include "platform/ui/controls/Redacted.h"
#include "platform/ui/controls/Searchable.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::bodyView;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;
using testsupport::ui::tapAt;

namespace {

TEST(ContextMenu, ASecondaryClickOpensTheItemsAndAnItemRunsOnceAndClosesThem)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    std::vector<std::string> ran;
    bool disabled = false;
    auto make = [&] {
        return VStack({contextMenu(Text("Row").frame(200, 40).id("row"),
                           {Button("Delete", [&] { ran.push_back("delete"); }).id("delete")})
                           .disabled(disabled),
            Text("Below").frame(200, 40).id("below")});
    };
    ViewHost host(make(), {300, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    const Point row = centerOf(*host.frame("row"));

    // An ordinary tap opens nothing.
    tapAt(host, row);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_FALSE(host.frame("delete"));

    EXPECT_FALSE(host.secondaryClick(centerOf(*host.frame("below"))));
    EXPECT_TRUE(host.secondaryClick(row));
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 1s);
    ASSERT_TRUE(host.frame("delete"));
    ASSERT_TRUE(host.accessibilityTree().find("contextMenu"));
    ASSERT_TRUE(tapAt(host, centerOf(*host.frame("delete"))));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(ran, std::vector<std::string>{"delete"});
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("delete"));

    // Opened again, a press outside closes it without running the item.
    host.secondaryClick(row);
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 1s);
    ASSERT_TRUE(host.frame("delete"));
    tapAt(host, {5, 5});
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("delete"));
    EXPECT_EQ(ran.size(), 1u);

    // A disabled view opens no menu.
    disabled = true;
    host.setRoot(make());
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_FALSE(host.secondaryClick(row));
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("delete"));
}

TEST(Help, TheHostCollectsEachTooltipWithItsFrameAndTheTopmostUnderAPointWins)
{
    std::vector<HelpTooltip> tips;
    View root = VStack(HorizontalAlignment::leading, 0,
        {help(Text("A").frame(100, 30).id("a"), "First"), help(Text("B").frame(100, 30).id("b"), "Second"),
            help(Text("C").frame(100, 30), "")})
                    .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity}, Alignment::topLeading())
                    .onPreferenceChange<HelpTooltipsKey>([&](const std::vector<HelpTooltip>& value) { tips = value; });
    ViewHost host(root, {200, 200});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].frame, *host.frame("a"));
    EXPECT_EQ(tooltipAt(tips, centerOf(*host.frame("a"))), "First");
    EXPECT_EQ(tooltipAt(tips, centerOf(*host.frame("b"))), "Second");
    EXPECT_EQ(tooltipAt(tips, {50, 75}), std::nullopt);
    // The same text is the element's hint.
    EXPECT_NE(host.accessibilityTree().description().find("First"), std::string::npos);
    // Overlapping: the later (drawn above) wins.
    EXPECT_EQ(tooltipAt({{{{0, 0}, {50, 50}}, "under"}, {{{10, 10}, {10, 10}}, "over"}}, {15, 15}), "over");
}

TEST(Redacted, ARedactedTextKeepsItsSizeButShowsABarInsteadOfItsLettersAndIsNotRead)
{
    auto show = [](bool hide) {
        return VStack({redacted(Text("Secret title").font(Font::system(30)).foregroundColor(Color::black()).id("t"),
                           hide),
            Text("Readable").id("r")});
    };
    ViewHost plain(show(false), {300, 120});
    ViewHost hidden(show(true), {300, 120});
    ASSERT_TRUE(pumpUntilIdle(plain));
    ASSERT_TRUE(pumpUntilIdle(hidden));
    EXPECT_EQ(plain.frame("t"), hidden.frame("t"));
    const Rect frame = *hidden.frame("t");
    auto count = [&](const Bitmap& b, auto test) {
        int n = 0;
        for (int y = int(frame.origin.y); y < int(frame.origin.y + frame.size.height); ++y)
            for (int x = int(frame.origin.x); x < int(frame.origin.x + frame.size.width); ++x)
                n += test(b.pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto dark = [](const Color& c) { return c.r < 0.3 && c.g < 0.3 && c.b < 0.3; };
    auto grey = [](const Color& c) { return sameColor(c, Color::gray(0.5 * 0.35 + 0.65), 0.05); };
    const Bitmap letters = plain.render();
    const Bitmap bar = hidden.render();
    EXPECT_GT(count(letters, dark), 50);
    EXPECT_EQ(count(bar, dark), 0);
    EXPECT_GT(count(bar, grey), int(frame.size.width * frame.size.height * 0.8));
    const std::string tree = hidden.accessibilityTree().description();
    EXPECT_EQ(tree.find("Secret"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Readable"), std::string::npos) << tree;
}

TEST(Searchable, TheFieldAboveTheListFiltersWhatTheCallerBuildsFromIt)
{
    View root = bodyView([](BodyContext& context) {
        auto text = context.state<std::string>(std::string());
        std::vector<View> rows;
        for (const char* name : {"Apricot", "Banana", "Cherry"}) {
            if (text->empty() || std::string(name).find(*text) != std::string::npos)
                rows.push_back(Text(name));
        }
        return searchable(VStack(rows).id("content"), text.binding());
    });
    ViewHost host(root, {300, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.frame("searchField"));
    EXPECT_LT(host.frame("searchField")->origin.y, host.frame("content")->origin.y);
    EXPECT_NE(host.description().find("Cherry"), std::string::npos);
    ASSERT_TRUE(host.focus("searchField"));
    ASSERT_TRUE(host.insertText("an"));
    ASSERT_TRUE(pumpUntilIdle(host));
    const std::string shown = host.description();
    EXPECT_NE(shown.find("Banana"), std::string::npos);
    EXPECT_EQ(shown.find("Cherry"), std::string::npos);
    EXPECT_EQ(shown.find("Apricot"), std::string::npos);
}

} // namespace
