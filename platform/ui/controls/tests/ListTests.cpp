// Lists and forms on the real runtime: row frames, pixels of row backgrounds and separators,
// scrolling.
#include <gtest/gtest.h>

#include "platform/ui/controls/List.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;

namespace {

std::vector<ListRow> rows(int count, std::optional<Color> background = std::nullopt)
{
    std::vector<ListRow> made;
    for (int i = 0; i < count; ++i) {
        const std::string id = "row" + std::to_string(i);
        made.push_back({i, Text("Row " + std::to_string(i)).id(id),
            background ? std::optional<View>(View(*background)) : std::nullopt});
    }
    return made;
}

} // namespace

TEST(List, StacksFullWidthRowsWithSeparatorsOnTheirBackgrounds)
{
    auto made = rows(3);
    made[2].background = View(Color::red());
    ViewHost host(List(made), {200, 300});
    pumpUntilIdle(host);
    double bottom = 0;
    for (int i = 0; i < 3; ++i) {
        const auto frame = host.frame("row" + std::to_string(i));
        ASSERT_TRUE(frame) << host.description();
        EXPECT_NEAR(frame->minX(), 16, 0.5) << "content inset and leading";
        EXPECT_GE(frame->minY(), bottom) << "rows in order";
        bottom = frame->maxY();
    }
    const auto first = *host.frame("row0");
    const auto second = *host.frame("row1");
    const auto bitmap = host.render();
    // Rows are at least 44 points high; the first row's separator lies on its lower edge.
    EXPECT_GE(second.minY() - first.minY(), 44 - 0.5);
    // Between two rows: a separator line, inset like the content.
    bool line = false;
    bool lineAtEdge = false;
    for (int y = static_cast<int>(first.maxY()); y < static_cast<int>(second.minY()); ++y) {
        line = line || !sameColor(bitmap.pixel(100, y), Color::white());
        lineAtEdge = lineAtEdge || !sameColor(bitmap.pixel(4, y), Color::white());
    }
    EXPECT_TRUE(line);
    EXPECT_FALSE(lineAtEdge);
    // The row background fills the whole row width; the others keep the system background.
    EXPECT_TRUE(sameColor(bitmap.pixel(190, static_cast<int>(host.frame("row2")->midY())), Color::red()));
    EXPECT_TRUE(sameColor(bitmap.pixel(190, static_cast<int>(second.midY())), Color::white()));
    // Below the rows the list goes on to the bottom: it takes all the space offered.
    EXPECT_TRUE(sameColor(bitmap.pixel(100, 295), Color::white()));
    EXPECT_NE(host.description().find("List(rows: 3)"), std::string::npos);
}

TEST(List, ScrollsRowsBeyondItsHeight)
{
    ViewHost host(List(rows(40)), {200, 200});
    pumpUntilIdle(host);
    const double before = host.frame("row3")->minY();
    host.scroll({100, 100}, 0, 300);
    pumpUntilIdle(host);
    const auto after = host.frame("row3");
    ASSERT_TRUE(after);
    EXPECT_LT(after->minY(), before);
}

TEST(Form, GroupsTheRowsOnAnInsetPanel)
{
    ViewHost host(Form(rows(2)), {200, 300});
    pumpUntilIdle(host);
    const auto first = host.frame("row0");
    ASSERT_TRUE(first) << host.description();
    EXPECT_NEAR(first->minX(), 32, 0.5) << "panel inset plus row inset";
    const auto bitmap = host.render();
    EXPECT_TRUE(sameColor(bitmap.pixel(5, static_cast<int>(first->midY())), Color::secondarySystemBackground()))
        << "grouped background beside the panel";
    EXPECT_TRUE(sameColor(bitmap.pixel(100, static_cast<int>(first->midY())), Color::white())) << "the panel";
    EXPECT_TRUE(sameColor(bitmap.pixel(100, 290), Color::secondarySystemBackground())) << "below the rows";

    ViewHost empty(Form({}), {100, 100});
    EXPECT_TRUE(sameColor(empty.render().pixel(50, 50), Color::secondarySystemBackground()));
    ViewHost coloured(Form({}, View(Color::red())), {100, 100});
    EXPECT_TRUE(sameColor(coloured.render().pixel(50, 50), Color::red())) << "a background of its own";
}
