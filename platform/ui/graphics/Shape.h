#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Path.h"

namespace platform::ui {

// Circular corners are quarter circles; continuous corners ease into the
// straight edges (the curvature grows gradually), which looks softer.
enum class RoundedCornerStyle : std::uint8_t { circular, continuous };

struct RectangleCornerRadii {
    double topLeading = 0;
    double bottomLeading = 0;
    double bottomTrailing = 0;
    double topTrailing = 0;

    friend bool operator==(const RectangleCornerRadii&, const RectangleCornerRadii&) = default;
};

enum class LineCap : std::uint8_t { butt, round, square };
enum class LineJoin : std::uint8_t { miter, round, bevel };

// How an outline is stroked. The defaults are a plain solid line of width 1 with square-cut ends
// and sharp corners (cut off where the miter would reach beyond 10 line widths).
struct StrokeStyle {
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    // Lengths of dashes and gaps in turn; empty for a solid line.
    std::vector<double> dash;
    double dashPhase = 0;

    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
    // "lineWidth: 2" followed by the settings that differ from the defaults.
    std::string description() const;
};

// A shape as a value: it makes its outline for any rectangle it is given.
class Shape {
public:
    struct Rectangle {
        friend bool operator==(const Rectangle&, const Rectangle&) = default;
    };
    struct RoundedRectangle {
        Size cornerSize;
        RoundedCornerStyle style = RoundedCornerStyle::circular;
        friend bool operator==(const RoundedRectangle&, const RoundedRectangle&) = default;
    };
    struct UnevenRoundedRectangle {
        RectangleCornerRadii radii;
        RoundedCornerStyle style = RoundedCornerStyle::circular;
        friend bool operator==(const UnevenRoundedRectangle&, const UnevenRoundedRectangle&) = default;
    };
    struct Capsule {
        RoundedCornerStyle style = RoundedCornerStyle::circular;
        friend bool operator==(const Capsule&, const Capsule&) = default;
    };
    struct Circle {
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    struct Ellipse {
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    // An open arc of the circle centred in the rectangle, its radius half the rectangle's width
    // (whatever the height) less insetAmount. Angles are measured from the rightward direction
    // and grow clockwise on screen; `clockwise` runs the arc clockwise on screen from start to end.
    struct Arc {
        Angle startAngle;
        Angle endAngle;
        bool clockwise = false;
        double insetAmount = 0;
        friend bool operator==(const Arc&, const Arc&) = default;
    };
    using Kind = std::variant<Rectangle, RoundedRectangle, UnevenRoundedRectangle, Capsule, Circle, Ellipse, Arc>;

    Shape() = default;
    Shape(Kind kind)
        : kind_(std::move(kind))
    {
    }

    static Shape rectangle() { return Shape(Rectangle{}); }
    static Shape roundedRectangle(double cornerRadius, RoundedCornerStyle style = RoundedCornerStyle::circular)
    {
        return Shape(RoundedRectangle{{cornerRadius, cornerRadius}, style});
    }
    static Shape roundedRectangle(Size cornerSize, RoundedCornerStyle style = RoundedCornerStyle::circular)
    {
        return Shape(RoundedRectangle{cornerSize, style});
    }
    static Shape unevenRoundedRectangle(
        RectangleCornerRadii radii, RoundedCornerStyle style = RoundedCornerStyle::circular)
    {
        return Shape(UnevenRoundedRectangle{radii, style});
    }
    static Shape capsule(RoundedCornerStyle style = RoundedCornerStyle::circular) { return Shape(Capsule{style}); }
    static Shape circle() { return Shape(Circle{}); }
    static Shape ellipse() { return Shape(Ellipse{}); }
    static Shape arc(Angle startAngle, Angle endAngle, bool clockwise, double insetAmount = 0)
    {
        return Shape(Arc{startAngle, endAngle, clockwise, insetAmount});
    }

    const Kind& kind() const { return kind_; }
    bool isRectangle() const { return std::holds_alternative<Rectangle>(kind_); }

    // The outline in `rect`. `layoutRightToLeft` mirrors leading and trailing corners.
    Path path(const Rect& rect, bool layoutRightToLeft = false) const;

    friend bool operator==(const Shape&, const Shape&) = default;
    std::string description() const;

private:
    Kind kind_ = Rectangle{};
};

} // namespace platform::ui
