#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace platform::ui {

// The value when it is finite, else the fallback: for lengths, radii and
// factors that come from outside data.
inline double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Lengths are in points; the painter maps points to pixels with a scale factor.
inline constexpr double infinity = std::numeric_limits<double>::infinity();

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    constexpr Rect(double x, double y, double width, double height)
        : origin{x, y}
        , size{width, height}
    {
    }
    constexpr Rect(Point o, Size s)
        : origin(o)
        , size(s)
    {
    }

    friend bool operator==(const Rect&, const Rect&) = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const
    {
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    Rect insetBy(double dx, double dy) const
    {
        return {origin.x + dx, origin.y + dy, std::max(0.0, size.width - 2 * dx), std::max(0.0, size.height - 2 * dy)};
    }
    Rect unionWith(const Rect& o) const
    {
        double x0 = std::min(minX(), o.minX());
        double y0 = std::min(minY(), o.minY());
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    Rect intersection(const Rect& o) const
    {
        double x0 = std::max(minX(), o.minX());
        double y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX());
        double y1 = std::min(maxY(), o.maxY());
        if (x1 <= x0 || y1 <= y0) {
            return {x0, y0, 0, 0};
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    std::string description() const;
};

// Insets in the reading direction: leading and trailing swap for right-to-left layouts.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
    std::string description() const;
};

enum class Edge : std::uint8_t { top = 1, leading = 2, bottom = 4, trailing = 8 };

// A set of edges (bit mask of Edge).
struct EdgeSet {
    std::uint8_t bits = 0;

    static constexpr EdgeSet all() { return {15}; }
    static constexpr EdgeSet horizontal() { return {2 | 8}; }
    static constexpr EdgeSet vertical() { return {1 | 4}; }
    static constexpr EdgeSet of(Edge e) { return {static_cast<std::uint8_t>(e)}; }
    constexpr bool contains(Edge e) const { return (bits & static_cast<std::uint8_t>(e)) != 0; }
    constexpr EdgeSet operator|(EdgeSet o) const { return {static_cast<std::uint8_t>(bits | o.bits)}; }

    friend bool operator==(const EdgeSet&, const EdgeSet&) = default;
    std::string description() const;
};

enum class Axis : std::uint8_t { horizontal, vertical };

struct AxisSet {
    bool horizontal = false;
    bool vertical = false;

    static constexpr AxisSet both() { return {true, true}; }
    static constexpr AxisSet onlyHorizontal() { return {true, false}; }
    static constexpr AxisSet onlyVertical() { return {false, true}; }
    constexpr bool contains(Axis a) const { return a == Axis::horizontal ? horizontal : vertical; }

    friend bool operator==(const AxisSet&, const AxisSet&) = default;
    std::string description() const;
};

struct Angle {
    double radians = 0;

    static constexpr Angle fromDegrees(double d) { return {d * 3.14159265358979323846 / 180.0}; }
    static constexpr Angle fromRadians(double r) { return {r}; }
    constexpr double degrees() const { return radians * 180.0 / 3.14159265358979323846; }

    friend bool operator==(const Angle&, const Angle&) = default;
};

// Row-major 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(Angle angle)
    {
        double s = std::sin(angle.radians), co = std::cos(angle.radians);
        return {co, s, -s, co, 0, 0};
    }

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform applied first, then `next`.
    AffineTransform then(const AffineTransform& next) const
    {
        return {a * next.a + b * next.c, a * next.b + b * next.d, c * next.a + d * next.c, c * next.b + d * next.d,
            tx * next.a + ty * next.c + next.tx, tx * next.b + ty * next.d + next.ty};
    }
    AffineTransform inverted() const
    {
        double det = a * d - b * c;
        if (det == 0) {
            return {};
        }
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The smallest upright rectangle holding the rectangle mapped.
    Rect apply(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// Formats a length the way descriptions print numbers: integers without a
// fraction, others in their shortest form, "inf" for infinity.
std::string formatNumber(double value);

} // namespace platform::ui
