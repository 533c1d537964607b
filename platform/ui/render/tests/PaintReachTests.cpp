#include <gtest/gtest.h>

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
    // How wide the outline of row 12 is drawn, and how far up the caption of row 30 is moved.
    double outline = 1;
    double lift = 0;
};

// A long page: rows of a shadowed card and a caption, every fifth row a carousel of its own, one
// row turned, and one whose outline reaches well past its frame.
View reachPageView(const ReachPage& page)
{
    std::vector<View> rows;
    for (int i = 0; i < reachRows; ++i) {
        const std::string name = "row" + std::to_string(i);
        View card = View(Color::rgb(0.2, 0.4, 0.1 * (i % 10))).frame(90, 30).shadow(Color::black().opacity(0.5), 4, 0, 3);
        View caption = Text("Caption " + std::to_string(i)).offset(0, i == 30 ? -page.lift : 0);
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
        if (i == 12) {
            parts.push_back(ShapeView(Shape::rectangle()).stroke(Color::rgb(1, 0, 0), page.outline).frame(30, 10));
        }
        View row = HStack(VerticalAlignment::center, 8, parts).padding(4);
        if (i == 21) {
            row = row.rotationEffect(Angle::fromDegrees(30));
        }
        rows.push_back(row.id(name));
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
// what drawing the page afresh shows, after scrolls and after changes that make an unseen row reach
// into view.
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
        EXPECT_TRUE(samePixels(host.render(), drawnAfresh(page, offset))) << "at " << offset.y;
    }

    // Row 12 lies just below the window; its outline grows until it reaches into view. Only the
    // description changes: the row keeps its frames.
    const Point above{0, 180};
    ASSERT_TRUE(host.setContentOffset("page", above));
    pumpUntilIdle(host);
    page.outline = 160;
    host.setRoot(reachPageView(page));
    pumpUntilIdle(host);
    EXPECT_TRUE(samePixels(host.render(), drawnAfresh(page, above))) << "the outline";

    // Row 30's caption moves up into view from far below.
    page.lift = 700;
    host.setRoot(reachPageView(page));
    pumpUntilIdle(host);
    EXPECT_TRUE(samePixels(host.render(), drawnAfresh(page, above))) << "the lifted caption";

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
