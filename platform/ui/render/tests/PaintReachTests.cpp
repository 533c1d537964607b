#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::pumpUntilIdle;

namespace {

constexpr Size reachWindow{300, 200};
constexpr int reachRows = 40;

struct ReachPage {
    // How wide the outline after row 12 is drawn, and how far up the caption of row 30 is moved.
    double outline = 1;
    double lift = 0;
    // Row 16 turned by this many degrees (none: faded not at all, in the same place of its chain).
    double turn = 0;
};

Color cardColor(int row)
{
    return Color::rgb(0.2, 0.4, 0.1 * (row % 10));
}

// A long page: rows of a shadowed card and a caption, every fifth row a carousel of its own, one
// row turned, and an outline whose stroke reaches well past its frame.
View reachPageView(const ReachPage& page)
{
    std::vector<View> rows;
    for (int i = 0; i < reachRows; ++i) {
        const std::string name = "row" + std::to_string(i);
        View card = View(cardColor(i)).frame(90, 30).shadow(Color::black().opacity(0.5), 4, 0, 3).id(name + ".card");
        View caption = Text("Caption " + std::to_string(i)).id(name + ".caption").offset(0, i == 30 ? -page.lift : 0);
        std::vector<View> parts{card, caption};
        if (i % 5 == 4) {
            std::vector<View> cards;
            for (int k = 0; k < 8; ++k) {
                cards.push_back(View(Color::rgb(0.9, 0.1 * k, 0.2)).frame(40, 30));
            }
            parts.push_back(ScrollView(HStack(VerticalAlignment::center, 4, cards), AxisSet::onlyHorizontal())
                                .frame(120, 34)
                                .id(name + ".carousel"));
        }
        View row = HStack(VerticalAlignment::center, 8, parts).padding(4);
        if (i == 21) {
            row = row.rotationEffect(Angle::fromDegrees(30));
        }
        if (i == 16) {
            row = page.turn == 0 ? row.opacity(1) : row.rotationEffect(Angle::fromDegrees(page.turn));
        }
        rows.push_back(row.id(name));
        if (i == 12) {
            // A row of the page's own with nothing around it that lays out again when it changes.
            rows.push_back(
                ShapeView(Shape::rectangle()).stroke(Color::rgb(1, 0, 0), page.outline).frame(30, 10).id("outline"));
        }
    }
    return ScrollView(VStack(HorizontalAlignment::leading, 6, rows)).frame(reachWindow.width, reachWindow.height).id("page");
}

::testing::AssertionResult samePixels(const Bitmap& shown, const Bitmap& fresh)
{
    if (shown.width() != fresh.width() || shown.height() != fresh.height()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (!testsupport::ui::sameColor(shown.pixel(x, y), fresh.pixel(x, y), 0.004)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << shown.pixel(x, y).description() << ", drawn afresh "
                                                     << fresh.pixel(x, y).description();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The same page in a host of its own, scrolled to `offset` at once: nothing kept from earlier frames.
Bitmap drawnAfresh(const ReachPage& page, Point offset)
{
    ViewHost fresh(reachPageView(page), reachWindow);
    pumpUntilIdle(fresh);
    if (offset != Point{}) {
        EXPECT_TRUE(fresh.setContentOffset("page", offset));
        pumpUntilIdle(fresh);
    }
    return fresh.render();
}

// The centre of every card wholly in the window shows the card's colour.
::testing::AssertionResult cardsShowTheirColours(const ViewHost& host, const Bitmap& shown)
{
    int seen = 0;
    for (int i = 0; i < reachRows; ++i) {
        const auto frame = host.frame("row" + std::to_string(i) + ".card");
        if (!frame || frame->minY() < 0 || frame->maxY() > reachWindow.height || std::abs(i - 21) <= 1) {
            continue; // out of view, or turned or beside the turned row, which reaches over them
        }
        ++seen;
        const int x = static_cast<int>(frame->midX()), y = static_cast<int>(frame->midY());
        if (!testsupport::ui::sameColor(shown.pixel(x, y), cardColor(i))) {
            return ::testing::AssertionFailure() << "row " << i << "'s card at (" << x << ", " << y << ") is "
                                                 << shown.pixel(x, y).description();
        }
    }
    if (seen == 0) {
        return ::testing::AssertionFailure() << "no card in view";
    }
    return ::testing::AssertionSuccess();
}

std::size_t layersIn(const DisplayList& list)
{
    std::size_t layers = 0;
    for (const auto& item : list.items()) {
        layers += std::holds_alternative<DisplayList::PushLayer>(item) ? 1 : 0;
    }
    return layers;
}

} // namespace

// A long page's rows away from the visible area are left out of the drawing without being walked;
// what they would draw is measured once and kept while they only move. Every frame must still show
// what the page asks for (the cards' colours, the grown outline's red, the lifted caption's glyphs)
// and what drawing the page afresh shows, after scrolls and after changes that make an unseen row
// reach into view: by its description alone, by a new place, by a turn.
TEST(PaintReach, RowsOutOfViewAreLeftOutAndThePageShowsWhatDrawingItAfreshShows)
{
    ReachPage page;
    ViewHost host(reachPageView(page), reachWindow);
    pumpUntilIdle(host);
    // The first frame measures nothing: a page that never moves needs no measure.
    EXPECT_TRUE(samePixels(host.render(), drawnAfresh(page, {0, 0})));

    // Some five rows show at a time: only their cards' shadows are drawn.
    for (Point offset : {Point{0, 180}, Point{0, 437.5}, Point{0, 925}, Point{0, 60.25}, Point{0, 1200}}) {
        ASSERT_TRUE(host.setContentOffset("page", offset));
        pumpUntilIdle(host);
        EXPECT_LE(layersIn(host.displayList()), 10U) << "at " << offset.y;
        const Bitmap shown = host.render();
        EXPECT_TRUE(cardsShowTheirColours(host, shown)) << "at " << offset.y;
        EXPECT_TRUE(samePixels(shown, drawnAfresh(page, offset))) << "at " << offset.y;
    }

    // The outline after row 12 lies just below the window, then grows until its stroke reaches into view.
    // Only the description changes: the row keeps its frames.
    const double outlineTop = host.frame("outline")->minY() + host.contentOffset("page")->y;
    const Point above{0, outlineTop - reachWindow.height - 30};
    ASSERT_TRUE(host.setContentOffset("page", above));
    pumpUntilIdle(host);
    const auto outline = host.frame("outline");
    ASSERT_TRUE(outline);
    const Point reached{outline->midX(), reachWindow.height - 5};
    auto redAt = [](const Bitmap& shown, Point p) {
        return testsupport::ui::sameColor(shown.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), Color::rgb(1, 0, 0));
    };
    EXPECT_FALSE(redAt(host.render(), reached));
    page.outline = 160;
    host.setRoot(reachPageView(page));
    pumpUntilIdle(host);
    const Bitmap outlined = host.render();
    // The stroke reaches 80 points past the outline's frame, up into the window.
    EXPECT_TRUE(redAt(outlined, reached));
    EXPECT_TRUE(samePixels(outlined, drawnAfresh(page, above))) << "the outline";

    // Row 30's caption moves up into view from far below.
    const auto caption = host.frame("row30.caption");
    ASSERT_TRUE(caption);
    ASSERT_GT(caption->minY(), reachWindow.height);
    page.lift = caption->minY() - 100;
    host.setRoot(reachPageView(page));
    pumpUntilIdle(host);
    const Bitmap lifted = host.render();
    const auto shownCaption = host.frame("row30.caption");
    ASSERT_TRUE(shownCaption);
    EXPECT_NEAR(shownCaption->minY(), 100, 1);
    // Its glyphs are drawn there: some pixel of its frame is dark.
    bool inked = false;
    for (int y = static_cast<int>(shownCaption->minY()); y < static_cast<int>(shownCaption->maxY()); ++y) {
        for (int x = static_cast<int>(shownCaption->minX()); x < static_cast<int>(shownCaption->maxX()); ++x) {
            inked = inked || lifted.pixel(x, y).r < 0.5;
        }
    }
    EXPECT_TRUE(inked) << "the lifted caption";
    EXPECT_TRUE(samePixels(lifted, drawnAfresh(page, above))) << "the lifted caption";

    // Row 16, just below the window, turns upright about its middle and reaches into view.
    const double rowTop = host.frame("row16")->minY() + host.contentOffset("page")->y;
    const Point belowRow{0, rowTop - reachWindow.height - 20};
    ASSERT_TRUE(host.setContentOffset("page", belowRow));
    pumpUntilIdle(host);
    EXPECT_TRUE(samePixels(host.render(), drawnAfresh(page, belowRow))) << "before the turn";
    page.turn = 90;
    host.setRoot(reachPageView(page));
    pumpUntilIdle(host);
    EXPECT_TRUE(samePixels(host.render(), drawnAfresh(page, belowRow))) << "the turned row";

    // A carousel out of view scrolled, then brought into view.
    ASSERT_TRUE(host.setContentOffset("row9.carousel", {60, 0}));
    pumpUntilIdle(host);
    const Point carousel{0, 330};
    ASSERT_TRUE(host.setContentOffset("page", carousel));
    pumpUntilIdle(host);
    ViewHost fresh(reachPageView(page), reachWindow);
    pumpUntilIdle(fresh);
    ASSERT_TRUE(fresh.setContentOffset("row9.carousel", {60, 0}));
    ASSERT_TRUE(fresh.setContentOffset("page", carousel));
    pumpUntilIdle(fresh);
    EXPECT_TRUE(samePixels(host.render(), fresh.render())) << "the carousel";
}
