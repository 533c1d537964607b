#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

// An outline made of straight lines and cubic Bézier curves, in points.
class Path {
public:
    enum class Verb : std::uint8_t { move, line, cubic, close };
    struct Element {
        Verb verb;
        Point points[3]; // move/line: points[0]; cubic: control 1, control 2, end

        friend bool operator==(const Element&, const Element&) = default;
    };

    void moveTo(Point p);
    void lineTo(Point p);
    void cubicTo(Point c1, Point c2, Point end);
    void close();

    void addRect(const Rect& rect);
    void addEllipse(const Rect& rect);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    Rect boundingRect() const;
    Path transformed(const AffineTransform& transform) const;

    // Whether the point lies inside, by the non-zero winding rule (or even-odd).
    bool contains(Point p, bool evenOdd = false) const;

    friend bool operator==(const Path&, const Path&) = default;

private:
    std::vector<Element> elements_;
};

} // namespace platform::ui
