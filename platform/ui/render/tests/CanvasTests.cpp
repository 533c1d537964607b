#include <gtest/gtest.h>

#include <string>

#include "platform/ui/description/Canvas.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;

namespace {

const Color red = Color::rgb(1, 0, 0);
const Color blue = Color::rgb(0, 0, 1);

TEST(Canvas, DrawsPreparedSymbolsFillsAndStrokesAtItsFrame)
{
    Size seen;
    int symbolDraws = 0;
    View view = Canvas([&](CanvasContext& context) {
        seen = context.size();
        auto square = context.prepare({1, 1}, [&](CanvasContext& inner) {
            ++symbolDraws;
            inner.fill(Shape::rectangle().path(Rect(0, 0, 1, 1)), red);
        });
        auto empty = context.prepare({1, 1}, [](CanvasContext&) {});
        for (int i = 0; i < 4; ++i) {
            context.draw(square, Rect(i * 10, i * 10, 10, 10));
            context.draw(empty, Rect(i * 10 + 10, i * 10, 10, 10));
        }
        StrokeStyle style;
        style.lineWidth = 4;
        context.stroke(Shape::rectangle().path(Rect(2, 2, 56, 56)), blue, style);
    }).padding(20);

    ViewHost host(view, {100, 100});
    Bitmap bitmap = host.render();
    EXPECT_EQ(seen, (Size{60, 60}));
    EXPECT_EQ(symbolDraws, 1);
    // The symbol lands at each rectangle, scaled from its unit size, in the canvas's coordinates.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(sameColor(bitmap.pixel(20 + i * 10 + 5, 20 + i * 10 + 5), red, 0.02));
        EXPECT_TRUE(sameColor(bitmap.pixel(20 + i * 10 + 15, 20 + i * 10 + 5), Color::white(), 0.02));
    }
    EXPECT_TRUE(sameColor(bitmap.pixel(22, 50), blue, 0.02));
    EXPECT_TRUE(sameColor(bitmap.pixel(10, 10), Color::white(), 0.02));

    const std::string list = host.displayList().description();
    EXPECT_NE(list.find("transform"), std::string::npos) << list;
}

TEST(Canvas, TakesTheSpaceOfferedAndDescribesItself)
{
    View view
        = HStack(VerticalAlignment::center, 0, {Canvas([](CanvasContext&) {}).frame(30, 10), Canvas({}).id("open")});
    ViewHost host(view, {100, 50});
    ASSERT_TRUE(host.frame("open").has_value());
    EXPECT_EQ(host.frame("open")->size, (Size{70, 50}));
    EXPECT_TRUE(host.displayList().isEmpty());
    EXPECT_NE(Canvas({}).description().find("Canvas"), std::string::npos);
}

} // namespace
