#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/description/Canvas.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;
using testsupport::ui::stripedPng;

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

// The largest difference of any channel between two bitmaps of one size.
double largestDifference(const Bitmap& a, const Bitmap& b)
{
    double largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const Color p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(p.r * p.a - q.r * q.a), std::abs(p.g * p.a - q.g * q.a),
                std::abs(p.b * p.a - q.b * q.a), std::abs(p.a - q.a)});
        }
    }
    return largest;
}

TEST(Canvas, ManyDrawsOfASymbolLookAsThoughEachWereDrawnApart)
{
    struct Case {
        std::string name;
        Shape shape;
        Color color;
        double step; // between copies, less than their side where they overlap
        double side;
        bool sidesDiffer;
    };
    const std::vector<Case> cases{
        {"dots between pixels", Shape::circle(), Color::rgb(0.6, 0.6, 0.6), 3.39, 3.39, false},
        {"squares", Shape::rectangle(), red, 2.5, 2.5, false},
        {"translucent, overlapping", Shape::circle(), Color::rgb(0, 0, 1, 0.5), 1.7, 4.25, false},
        {"sides that differ", Shape::circle(), red, 4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> rects;
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 6; ++column) {
                const double side = c.sidesDiffer ? c.side + (row + column) % 3 * 0.5 : c.side;
                rects.emplace_back(1.3 + column * c.step, 0.7 + row * c.step, side, side);
            }
        }
        const auto asSymbol = Canvas([&](CanvasContext& context) {
            const Shape& shape = c.shape;
            const Color& color = c.color;
            auto symbol = context.prepare(
                {10, 10}, [&](CanvasContext& inner) { inner.fill(shape.path(Rect(0, 0, 10, 10)), color); });
            for (const Rect& r : rects) {
                context.draw(symbol, r);
            }
        });
        const auto apart = Canvas([&](CanvasContext& context) {
            for (const Rect& r : rects) {
                context.fill(c.shape.path(r), c.color);
            }
        });
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(scale);
            const Bitmap drawn = ViewHost(asSymbol, {30, 30}).render(scale);
            const Bitmap reference = ViewHost(apart, {30, 30}).render(scale);
            EXPECT_LT(largestDifference(drawn, reference), 0.2);
            // Well inside the first copy, the copy's own colour over white.
            const Color inside = drawn.pixel(
                static_cast<int>((1.3 + c.side / 2) * scale), static_cast<int>((0.7 + c.side / 2) * scale));
            EXPECT_TRUE(sameColor(inside,
                reference.pixel(
                    static_cast<int>((1.3 + c.side / 2) * scale), static_cast<int>((0.7 + c.side / 2) * scale)),
                0.03));
        }
    }
}

TEST(Canvas, PreparesPicturesAsSymbols)
{
    const std::string square
        = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect width='24' height='24'/></svg>";
    ImageLoader::registerSymbol("canvas.square", std::vector<std::uint8_t>(square.begin(), square.end()));
    const Color green = Color::rgb(0, 0.5, 0);
    const auto png = stripedPng({20, 20}, {green, blue});
    struct Case {
        std::string name;
        Image picture;
        Color tint;
        double scale;
        Color left, right; // of the picture drawn in the middle
    };
    const std::vector<Case> cases{
        {"a symbol in the tint", Image::symbol("canvas.square"), red, 0.5, red, red},
        {"a picture in its own colours", Image::data(png, "stripes"), red, 0.5, green, blue},
        {"a negative scale turns it half round", Image::data(png, "stripes"), red, -0.5, blue, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view = Canvas([&](CanvasContext& context) {
            // Fitted into 40 x 20, then scaled by a half: a 10 x 10 square in the middle.
            auto symbol = context.prepare({40, 20}, c.picture, c.tint, c.scale);
            context.draw(symbol, Rect(0, 0, 40, 20));
            // Many draws (they become one picture), some of them on the same pixel.
            for (int i = 0; i < 20; ++i) {
                context.draw(symbol, Rect(50 + (i % 10) * 3, 0, 40, 20));
            }
            context.draw(context.prepare({10, 10}, Image::placeholder({10, 10}), c.tint), Rect(0, 30, 10, 10));
        });
        ViewHost host(view, {120, 50});
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(scale);
            const Bitmap bitmap = host.render(scale);
            const auto at = [&](double x, double y) {
                return bitmap.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
            };
            EXPECT_TRUE(sameColor(at(17, 10), c.left, 0.05));
            EXPECT_TRUE(sameColor(at(23, 10), c.right, 0.05));
            EXPECT_TRUE(sameColor(at(12, 10), Color::white(), 0.02)) << "outside the scaled picture";
            EXPECT_TRUE(sameColor(at(4, 10), Color::white(), 0.02));
            // The copies run from x = 65 (the first's left edge) to 102 (the last's right edge).
            EXPECT_TRUE(sameColor(at(67, 10), c.left, 0.05));
            EXPECT_TRUE(sameColor(at(100, 10), c.right, 0.05));
            EXPECT_FALSE(sameColor(at(85, 10), Color::white(), 0.2));
            EXPECT_TRUE(sameColor(at(63, 10), Color::white(), 0.02));
            EXPECT_TRUE(sameColor(at(104, 10), Color::white(), 0.02));
            // A placeholder prepares an empty symbol.
            EXPECT_TRUE(sameColor(at(5, 35), Color::white(), 0.02));
        }
    }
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
