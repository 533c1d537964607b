#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/containers/DynamicGridView.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/containers/HorizontallyCenteredVerticalGridLayout.h"

using namespace vitrane::ui;
using platform::ui::Alignment;
using platform::ui::Color;
using platform::ui::ContentSizeCategory;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;
using platform::ui::ViewHost;

namespace {

View box(const std::string& id, double width = 100, double height = 50)
{
    return View(Color::red()).frame(width, height).id(id);
}

std::vector<View> boxes(int count, double width = 100, double height = 50)
{
    std::vector<View> out;
    for (int i = 0; i < count; ++i)
        out.push_back(box("i" + std::to_string(i), width, height));
    return out;
}

std::vector<DynamicGridItem> gridItems(int count)
{
    std::vector<DynamicGridItem> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back("i" + std::to_string(i), [] { return View(Color::blue()).frame(40, 30); });
    return out;
}

// The view laid out at the top-leading corner of a 400 x 300 window.
struct Laid {
    explicit Laid(const View& view, Size window = {400, 300})
        : host(view.id("root").frame(window.width, window.height, Alignment::topLeading()), window)
    {
    }
    Rect frame(const std::string& id) const { return host.frame(id).value_or(Rect{-1, -1, -1, -1}); }
    ViewHost host;
};

View centredGrid(int columns, std::vector<View> children)
{
    return platform::ui::CustomLayout(
        std::make_shared<HorizontallyCenteredVerticalGridLayout>(columns, 10, 20), std::move(children));
}

} // namespace

TEST(CenteredGrid, CentresEachRowAndTheIncompleteLastRow)
{
    Laid laid(centredGrid(3, boxes(5)));
    EXPECT_EQ(laid.frame("root").size, (Size{400, 120}));
    struct Expected {
        const char* id;
        double x, y;
    };
    for (const auto& e :
        std::vector<Expected>{{"i0", 40, 0}, {"i1", 150, 0}, {"i2", 260, 0}, {"i3", 95, 70}, {"i4", 205, 70}}) {
        EXPECT_EQ(laid.frame(e.id), (Rect{e.x, e.y, 100, 50})) << e.id;
    }
}

TEST(CenteredGrid, SingleRowsEmptyGridsAndWideFirstItems)
{
    // Fewer items than columns: one row centred by its own count.
    Laid two(centredGrid(3, boxes(2)));
    EXPECT_EQ(two.frame("i0").origin.x, (400 - 200 - 10) * 0.5);
    EXPECT_EQ(two.frame("root").size, (Size{400, 50}));

    Laid empty(centredGrid(3, {}));
    EXPECT_EQ(empty.frame("root").size, (Size{0, 0}));

    // A first item wider than the proposal opens a row one row spacing down.
    Laid wide(centredGrid(2, {box("w", 500, 50), box("n", 100, 50)}));
    EXPECT_EQ(wide.frame("root").size, (Size{610, 70}));
    EXPECT_EQ(wide.frame("w").origin.y, 20);

    // Without a column nothing is measured at a column width: an empty grid, nothing placed.
    for (int columns : {0, -2}) {
        Laid none(centredGrid(columns, boxes(3)));
        EXPECT_EQ(none.frame("root").size, (Size{0, 0})) << columns;
        EXPECT_TRUE(none.frame("i0").isEmpty()) << columns;
    }
}

TEST(DynamicGrid, StaticRowsAreCutOnceAndLookTheSameEitherWay)
{
    DynamicGridView vertical(3, 10, 20, false, DynamicGridLayout::vertical, gridItems(7));
    ASSERT_EQ(vertical.groupedItemsForStaticGrid.size(), 3u);
    EXPECT_EQ(vertical.groupedItemsForStaticGrid[2].size(), 1u);
    EXPECT_EQ(vertical.groupedItemsForStaticGrid[2][0].id, platform::ui::ViewId("i6"));

    Laid laid(vertical);
    EXPECT_EQ(laid.frame("i0"), (Rect{0, 0, 40, 30}));
    EXPECT_EQ(laid.frame("i2"), (Rect{100, 0, 40, 30}));
    EXPECT_EQ(laid.frame("i6"), (Rect{0, 100, 40, 30})); // the lone last item in the first column

    Laid horizontal(DynamicGridView(3, 10, 20, false, DynamicGridLayout::horizontal, gridItems(7)));
    EXPECT_EQ(horizontal.host.frames(), laid.host.frames());

    for (int columns : {0, -1}) {
        DynamicGridView none(columns, 10, 20, false, DynamicGridLayout::vertical, gridItems(7));
        EXPECT_TRUE(none.groupedItemsForStaticGrid.empty());
        EXPECT_EQ(Laid(none).frame("i0"), (Rect{-1, -1, -1, -1}));
    }
}

TEST(DynamicGrid, LazyGridsShowEveryItemButTheCentredOneShowsNothing)
{
    DynamicGridView lazy(3, 10, 20, true, DynamicGridLayout::vertical, gridItems(7));
    EXPECT_TRUE(lazy.groupedItemsForStaticGrid.empty());
    Laid laid(lazy);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(laid.host.frame("i" + std::to_string(i))) << i;
    // Rows of the lazy vertical grid are the row spacing apart.
    EXPECT_EQ(laid.frame("i3").minY() - laid.frame("i0").maxY(), 20);

    Laid horizontal(DynamicGridView(3, 10, 20, true, DynamicGridLayout::horizontal, gridItems(7)));
    // Neighbouring rows are the column spacing apart, neighbouring columns the row spacing.
    // (Rows share the 300 points: (300 - 2 x 10) / 3 each, the 30-point items centred in them.)
    EXPECT_NEAR(horizontal.frame("i1").minY() - horizontal.frame("i0").minY(), (300 - 2 * 10) / 3.0 + 10, 1e-9);
    EXPECT_EQ(horizontal.frame("i3").minX() - horizontal.frame("i0").maxX(), 20);

    Laid centred(DynamicGridView(3, 10, 20, true, DynamicGridLayout::horizontallyCentered, gridItems(7)));
    EXPECT_FALSE(centred.host.frame("i0"));

    // A negative column count is no column at all.
    Laid negative(DynamicGridView(-3, 10, 20, true, DynamicGridLayout::vertical, gridItems(2)));
    Laid zero(DynamicGridView(0, 10, 20, true, DynamicGridLayout::vertical, gridItems(2)));
    EXPECT_EQ(negative.host.frames(), zero.host.frames());

    Laid staticCentred(DynamicGridView(3, 10, 20, false, DynamicGridLayout::horizontallyCentered, gridItems(4)));
    EXPECT_EQ(staticCentred.frame("i3").minX(), (400 - 40) * 0.5);
}

TEST(DynamicStacks, HorizontalStackTurnsVerticalAboveItsSizeCategory)
{
    const auto content = [] { return std::vector<View>{box("a", 50, 20), box("b", 30, 20)}; };
    struct Case {
        std::optional<ContentSizeCategory> threshold;
        ContentSizeCategory category;
        bool vertical;
    };
    const Case cases[] = {
        {std::nullopt, ContentSizeCategory::accessibilityExtraExtraExtraLarge, false},
        {ContentSizeCategory::large, ContentSizeCategory::large, false},
        {ContentSizeCategory::large, ContentSizeCategory::extraLarge, true},
    };
    for (bool lazy : {false, true}) {
        for (const auto& c : cases) {
            Laid laid(DynamicHStack(platform::ui::VerticalAlignment::top, 5, lazy, c.threshold, content)
                          .environment<platform::ui::SizeCategoryKey>(c.category));
            const Rect a = laid.frame("a"), b = laid.frame("b");
            if (c.vertical) {
                EXPECT_EQ(b.minY(), a.maxY() + 5);
                EXPECT_EQ(b.minX(), a.minX()); // top became leading
            } else {
                EXPECT_EQ(b.minX(), a.maxX() + 5);
                EXPECT_EQ(b.minY(), a.minY());
            }
        }
    }
}

TEST(DynamicStacks, VerticalStackPinsOnlyWhenLazy)
{
    const auto content = [] { return std::vector<View>{box("a")}; };
    const platform::ui::PinnedViews headers{true, false};
    EXPECT_EQ(DynamicVStack(platform::ui::HorizontalAlignment::leading, 4, false, content, headers).description(),
        platform::ui::VStack(platform::ui::HorizontalAlignment::leading, 4, content()).description());
    EXPECT_NE(DynamicVStack(platform::ui::HorizontalAlignment::leading, 4, true, content, headers)
                  .description()
                  .find("pinnedViews"),
        std::string::npos);
    EXPECT_EQ(eraseToAnyView(box("a")).node().kind, platform::ui::ViewKind::anyView);
}
