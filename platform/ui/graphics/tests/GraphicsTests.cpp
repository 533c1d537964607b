#include <gtest/gtest.h>

#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Gradient.h"
#include "platform/ui/graphics/Shape.h"

using namespace platform::ui;

TEST(Graphics, ValuesPrintCompactly)
{
    EXPECT_EQ(Color::rgb(1, 0, 0).description(), "#ff0000");
    EXPECT_EQ(Color::rgb(0, 0, 1, 0.5).description(), "#0000ff80");
    EXPECT_EQ(formatNumber(8), "8");
    EXPECT_EQ(formatNumber(0.1), "0.1");
    EXPECT_EQ(formatNumber(-0.0), "0");
    EXPECT_EQ(formatNumber(infinity), "inf");
    EXPECT_EQ(Alignment::topLeading().description(), "topLeading");
    EXPECT_EQ(Alignment::bottom().description(), "bottom");
    EXPECT_EQ(Alignment::trailing().description(), "trailing");
    EXPECT_EQ((Alignment{HorizontalAlignment::leading, VerticalAlignment::firstTextBaseline}).description(),
        "(leading, firstTextBaseline)");
    EXPECT_EQ(UnitPoint::bottomTrailing().description(), "bottomTrailing");
    EXPECT_EQ((UnitPoint{0.25, 1}).description(), "(0.25, 1)");
    EXPECT_EQ(Font::headline().description(), "system(headline)");
    EXPECT_EQ(Font::headline().withWeight(FontWeight::regular).description(), "system(headline, weight: regular)");
    EXPECT_EQ(Font::system(20, FontWeight::bold, FontDesign::serif).italicized().description(),
        "system(size: 20, weight: bold, design: serif, italic)");
    EXPECT_EQ(Font::custom("Brand", TextStyle::title).description(), "custom(\"Brand\", size: 28, relativeTo: title)");
    EXPECT_EQ(Shape::roundedRectangle(12, RoundedCornerStyle::continuous).description(),
        "RoundedRectangle(cornerRadius: 12, style: continuous)");
    EXPECT_EQ(LinearGradient{Gradient::evenly({Color::white(), Color::black()})}.description(),
        "LinearGradient([#ffffff 0, #000000 1], startPoint: top, endPoint: bottom)");
}

TEST(Graphics, ValueEqualityComparesEveryField)
{
    EXPECT_EQ(Font::body(), Font::system(TextStyle::body));
    EXPECT_NE(Font::body(), Font::body().bold());
    EXPECT_EQ(Shape::circle(), Shape::circle());
    EXPECT_NE(Shape::roundedRectangle(4), Shape::roundedRectangle(4, RoundedCornerStyle::continuous));
    EXPECT_NE(Color::red(), Color::red().opacity(0.5));
}

TEST(Graphics, ShapesContainTheirInsideOnly)
{
    Rect r{0, 0, 100, 60};
    struct Case {
        Shape shape;
        Point point;
        bool inside;
    };
    const Case cases[] = {
        {Shape::rectangle(), {1, 1}, true},
        {Shape::roundedRectangle(20), {2, 2}, false},
        {Shape::roundedRectangle(20), {8, 8}, true},
        {Shape::roundedRectangle(20), {50, 1}, true},
        {Shape::roundedRectangle(20, RoundedCornerStyle::continuous), {3, 3}, false},
        {Shape::roundedRectangle(20, RoundedCornerStyle::continuous), {50, 30}, true},
        {Shape::capsule(), {3, 3}, false},
        {Shape::capsule(), {30, 3}, true},
        {Shape::circle(), {50, 30}, true},
        {Shape::circle(), {21, 30}, true},
        {Shape::circle(), {19, 30}, false},
        {Shape::ellipse(), {2, 30}, true},
        {Shape::ellipse(), {5, 5}, false},
        {Shape::unevenRoundedRectangle({.topLeading = 30}), {3, 3}, false},
        {Shape::unevenRoundedRectangle({.topLeading = 30}), {97, 3}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shape.path(r).contains(c.point), c.inside)
            << c.shape.description() << " at " << c.point.x << "," << c.point.y;
    }
    // Leading corners move to the right edge in right-to-left layouts.
    EXPECT_TRUE(Shape::unevenRoundedRectangle({.topLeading = 30}).path(r, true).contains({3, 3}));
    EXPECT_FALSE(Shape::unevenRoundedRectangle({.topLeading = 30}).path(r, true).contains({97, 3}));
}

TEST(Graphics, TransformsComposeAndInvert)
{
    auto t = AffineTransform::translation(-10, -10)
                 .then(AffineTransform::rotation(Angle::fromDegrees(90)))
                 .then(AffineTransform::translation(10, 10));
    Point p = t.apply({20, 10});
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 20, 1e-9);
    Point back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 20, 1e-9);
    EXPECT_NEAR(back.y, 10, 1e-9);
}
