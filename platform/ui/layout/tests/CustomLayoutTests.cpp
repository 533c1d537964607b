#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/Grid.h"
#include "platform/ui/runtime/ProposedSize.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;

namespace {

// Children one after another along a diagonal, each offered a fixed width.
class DiagonalLayout final : public Layout {
public:
    explicit DiagonalLayout(double width)
        : width_(width)
    {
    }
    Size sizeThatFits(const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        Size total;
        for (const auto& s : subviews) {
            Size size = s.sizeThatFits({width_, std::nullopt});
            total.width += size.width;
            total.height += size.height;
        }
        return total;
    }
    void placeSubviews(const Rect& bounds, const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        Point corner = bounds.origin;
        for (const auto& s : subviews) {
            Size size = s.sizeThatFits({width_, std::nullopt});
            s.place(corner, ProposedSize::of(size));
            corner = {corner.x + size.width, corner.y + size.height};
        }
    }
    std::string description() const override { return "Diagonal(" + formatNumber(width_) + ")"; }

private:
    double width_;
};

Rect frameOf(const ViewHost& host, const ViewId& id)
{
    auto frame = host.frame(id);
    EXPECT_TRUE(frame.has_value()) << "no view with id " << id.description();
    return frame.value_or(Rect{});
}

View cell(const std::string& id, double width, double height)
{
    return View(Color::red()).frame(width, height).id(id);
}

} // namespace

TEST(CustomLayout, MeasuresAtItsProposalsAndPlacesTheJoinedChildren)
{
    View view = CustomLayout(std::make_shared<DiagonalLayout>(30),
        {
            View(Color::red()).frame(std::nullopt, 10).id("flexible"),
            ForEach(
                std::vector<int>{1, 2}, [](int i) { return i; },
                [](int i) { return cell("fixed" + std::to_string(i), 20, 5); }),
        })
                    .id("diagonal");
    ViewHost host(view, {200, 200});
    EXPECT_EQ(frameOf(host, "diagonal").size, (Size{70, 20}));
    Point origin = frameOf(host, "diagonal").origin;
    EXPECT_EQ(frameOf(host, "flexible"), (Rect{origin.x, origin.y, 30, 10}));
    EXPECT_EQ(frameOf(host, "fixed1"), (Rect{origin.x + 30, origin.y + 10, 20, 5}));
    EXPECT_EQ(frameOf(host, "fixed2"), (Rect{origin.x + 50, origin.y + 15, 20, 5}));
    EXPECT_NE(view.description().find("Diagonal(30)"), std::string::npos) << view.description();
}

TEST(CustomLayout, EagerGridPutsCellsInColumnsAndRows)
{
    // Seven cells in rows of three: the last row has one cell, in the first column.
    std::vector<GridRow> rows(3);
    for (int i = 0; i < 7; ++i) {
        rows[static_cast<std::size_t>(i / 3)].cells.push_back(cell("c" + std::to_string(i), i == 1 ? 60 : 40, 20));
    }
    rows[1].cells[0] = cell("c3", 40, 30); // a taller cell makes its row taller
    View view = Grid(rows, HorizontalAlignment::leading, 10, 5).id("grid");
    ViewHost host(view.frame(400, 300, Alignment::topLeading()), {400, 300});

    EXPECT_EQ(frameOf(host, "grid"), (Rect{0, 0, 40 + 60 + 40 + 20, 20 + 30 + 20 + 10}));
    struct Expected {
        const char* id;
        Rect frame;
    };
    for (const auto& [id, frame] : std::vector<Expected>{
             {"c0", {0, 0, 40, 20}},
             {"c1", {50, 0, 60, 20}},
             {"c2", {120, 0, 40, 20}},
             {"c3", {0, 25, 40, 30}},
             {"c4", {50, 30, 40, 20}}, // leading in its column, centred in its row
             {"c6", {0, 60, 40, 20}},
         }) {
        EXPECT_EQ(frameOf(host, id), frame) << id;
    }
    EXPECT_NE(view.description().find("Grid(alignment: leading, horizontalSpacing: 10, verticalSpacing: 5)"),
        std::string::npos);
}

TEST(CustomLayout, EmptyGridHasNoSize)
{
    ViewHost host(Grid({}).id("grid").frame(100, 100, Alignment::topLeading()), {100, 100});
    EXPECT_EQ(frameOf(host, "grid").size, (Size{0, 0}));
}
