#include "platform/ui/graphics/Path.h"

namespace platform::ui {

void Path::moveTo(Point p)
{
    elements_.push_back({Verb::move, {p, {}, {}}});
}
void Path::lineTo(Point p)
{
    elements_.push_back({Verb::line, {p, {}, {}}});
}
void Path::cubicTo(Point c1, Point c2, Point end)
{
    elements_.push_back({Verb::cubic, {c1, c2, end}});
}
void Path::close()
{
    elements_.push_back({Verb::close, {}});
}

void Path::addRect(const Rect& r)
{
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addEllipse(const Rect& r)
{
    // Four quarter arcs; 0.5523 places the control points so each is within 0.03% of a circle.
    constexpr double k = 0.5522847498;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + ry * k}, {cx + rx * k, cy + ry}, {cx, cy + ry});
    cubicTo({cx - rx * k, cy + ry}, {cx - rx, cy + ry * k}, {cx - rx, cy});
    cubicTo({cx - rx, cy - ry * k}, {cx - rx * k, cy - ry}, {cx, cy - ry});
    cubicTo({cx + rx * k, cy - ry}, {cx + rx, cy - ry * k}, {cx + rx, cy});
    close();
}

Rect Path::boundingRect() const
{
    bool first = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : elements_) {
        int count = e.verb == Verb::cubic ? 3 : (e.verb == Verb::close ? 0 : 1);
        for (int i = 0; i < count; ++i) {
            const Point& p = e.points[i];
            if (first) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                first = false;
            } else {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Path Path::transformed(const AffineTransform& t) const
{
    Path out = *this;
    for (auto& e : out.elements_) {
        for (auto& p : e.points) {
            p = t.apply(p);
        }
    }
    return out;
}

namespace {

struct Winding {
    Point target;
    int winding = 0;
    int crossings = 0;

    void edge(Point a, Point b)
    {
        if ((a.y <= target.y) == (b.y <= target.y)) {
            return;
        }
        double x = a.x + (target.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > target.x) {
            winding += b.y > a.y ? 1 : -1;
            ++crossings;
        }
    }
};

} // namespace

bool Path::contains(Point p, bool evenOdd) const
{
    // Flattens curves into short lines and counts crossings of a ray to the right.
    Winding w{p};
    Point start{}, current{};
    bool open = false;
    for (const auto& e : elements_) {
        switch (e.verb) {
        case Verb::move:
            if (open) {
                w.edge(current, start);
            }
            start = current = e.points[0];
            open = true;
            break;
        case Verb::line:
            w.edge(current, e.points[0]);
            current = e.points[0];
            break;
        case Verb::cubic: {
            constexpr int steps = 16;
            Point p0 = current;
            for (int i = 1; i <= steps; ++i) {
                double t = static_cast<double>(i) / steps, u = 1 - t;
                double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                Point q{b0 * p0.x + b1 * e.points[0].x + b2 * e.points[1].x + b3 * e.points[2].x,
                    b0 * p0.y + b1 * e.points[0].y + b2 * e.points[1].y + b3 * e.points[2].y};
                w.edge(current, q);
                current = q;
            }
            break;
        }
        case Verb::close:
            w.edge(current, start);
            current = start;
            open = false;
            break;
        }
    }
    if (open) {
        w.edge(current, start);
    }
    return evenOdd ? (w.crossings % 2) != 0 : w.winding != 0;
}

} // namespace platform::ui
