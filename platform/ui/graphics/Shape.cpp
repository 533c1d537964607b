#include "platform/ui/graphics/Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {

namespace {

std::string styleName(RoundedCornerStyle style)
{
    return style == RoundedCornerStyle::continuous ? "continuous" : "circular";
}

// One corner: `corner` is the rectangle's corner point, `inX`/`inY` unit steps from it along the
// two edges (towards the inside). The path arrives along the edge in the direction of `from` (an
// edge: true = along x, false = along y) and leaves along the other edge.
struct CornerBuilder {
    Path& path;
    RoundedCornerStyle style;

    // rx, ry: radii along x and y; start at the point on the first edge, end on the second edge.
    void corner(Point c, double dx, double dy, double rx, double ry, bool firstAlongX)
    {
        if (rx <= 0 || ry <= 0) {
            path.lineTo(c);
            return;
        }
        auto at = [&](double ax, double ay) { return Point{c.x + dx * ax, c.y + dy * ay}; };
        if (style == RoundedCornerStyle::circular) {
            constexpr double k = 0.5522847498;
            if (firstAlongX) {
                path.lineTo(at(rx, 0));
                path.cubicTo(at(rx * (1 - k), 0), at(0, ry * (1 - k)), at(0, ry));
            } else {
                path.lineTo(at(0, ry));
                path.cubicTo(at(0, ry * (1 - k)), at(rx * (1 - k), 0), at(rx, 0));
            }
            return;
        }
        // Continuous: the curve starts further out along each edge (extent) with zero curvature,
        // reaching the diagonal a little further in than a circular arc would. Two cubic halves
        // meet on the diagonal with a common tangent; each half keeps its first two control
        // points on the edge line so the curvature starts at zero.
        constexpr double extent = 1.528, mid = 0.32, pull = 1.0;
        auto half = [&](bool alongX, bool inward) {
            // alongX: the half that lies next to the x edge.
            auto p = [&](double along, double across) {
                return alongX ? at(along * rx, across * ry) : at(across * rx, along * ry);
            };
            Point e = p(extent, 0), c1 = p(pull, 0), c2 = p(2 * mid, 0), m = p(mid, mid);
            if (inward) {
                path.lineTo(e);
                path.cubicTo(c1, c2, m);
            } else {
                path.cubicTo(c2, c1, e);
            }
        };
        half(firstAlongX, true);
        half(!firstAlongX, false);
    }
};

double clampRadius(double r, double limit)
{
    return std::max(0.0, std::min(r, limit));
}

void roundedRect(
    Path& path, const Rect& r, RectangleCornerRadii radii, Size uniform, bool useUniform, RoundedCornerStyle style)
{
    double halfW = r.width() / 2, halfH = r.height() / 2;
    double continuousFactor = style == RoundedCornerStyle::continuous ? 1.528 : 1.0;
    // Radii never exceed half the side; continuous corners need room for their longer ease.
    auto fit = [&](double radius, double half) { return clampRadius(radius, half / continuousFactor); };
    double tlx, tly, trx, try_, brx, bry, blx, bly;
    if (useUniform) {
        tlx = trx = brx = blx = fit(uniform.width, halfW);
        tly = try_ = bry = bly = fit(uniform.height, halfH);
    } else {
        double limit = std::min(halfW, halfH);
        tlx = tly = fit(radii.topLeading, limit);
        trx = try_ = fit(radii.topTrailing, limit);
        brx = bry = fit(radii.bottomTrailing, limit);
        blx = bly = fit(radii.bottomLeading, limit);
    }
    CornerBuilder b{path, style};
    double ext = continuousFactor;
    path.moveTo({r.minX() + tlx * ext, r.minY()});
    b.corner({r.maxX(), r.minY()}, -1, 1, trx, try_, true);
    b.corner({r.maxX(), r.maxY()}, -1, -1, brx, bry, false);
    b.corner({r.minX(), r.maxY()}, 1, -1, blx, bly, true);
    b.corner({r.minX(), r.minY()}, 1, 1, tlx, tly, false);
    path.close();
}

// Cubic pieces of at most a quarter turn each; `sweep` in radians, negative counter-clockwise on
// screen.
void addArc(Path& path, Point center, double radius, double start, double sweep)
{
    auto at = [&](double a) { return Point{center.x + radius * std::cos(a), center.y + radius * std::sin(a)}; };
    path.moveTo(at(start));
    if (sweep == 0 || !std::isfinite(sweep) || !std::isfinite(radius))
        return;
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    for (int i = 0; i < pieces; ++i) {
        const double a0 = start + step * i, a1 = a0 + step;
        const Point p0 = at(a0), p1 = at(a1);
        path.cubicTo(
            {p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)}, {p1.x + k * std::sin(a1), p1.y - k * std::cos(a1)}, p1);
    }
}

} // namespace

Path Shape::path(const Rect& rect, bool layoutRightToLeft) const
{
    Path path;
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Rectangle>) {
                path.addRect(rect);
            } else if constexpr (std::is_same_v<K, RoundedRectangle>) {
                roundedRect(path, rect, {}, k.cornerSize, true, k.style);
            } else if constexpr (std::is_same_v<K, UnevenRoundedRectangle>) {
                RectangleCornerRadii radii = k.radii;
                if (layoutRightToLeft) {
                    std::swap(radii.topLeading, radii.topTrailing);
                    std::swap(radii.bottomLeading, radii.bottomTrailing);
                }
                roundedRect(path, rect, radii, {}, false, k.style);
            } else if constexpr (std::is_same_v<K, Capsule>) {
                double r = std::min(rect.width(), rect.height()) / 2;
                // A capsule is fully round at its ends whatever the style asks.
                roundedRect(path, rect, {}, {r, r}, true, RoundedCornerStyle::circular);
            } else if constexpr (std::is_same_v<K, Circle>) {
                double d = std::min(rect.width(), rect.height());
                path.addEllipse({rect.midX() - d / 2, rect.midY() - d / 2, d, d});
            } else if constexpr (std::is_same_v<K, Arc>) {
                const double start = k.startAngle.radians, end = k.endAngle.radians;
                const double turn = 2 * std::numbers::pi;
                double sweep = std::fmod(k.clockwise ? end - start : start - end, turn);
                if (sweep < 0)
                    sweep += turn;
                addArc(path, {rect.midX(), rect.midY()}, rect.width() / 2 - k.insetAmount, start,
                    k.clockwise ? sweep : -sweep);
            } else {
                path.addEllipse(rect);
            }
        },
        kind_);
    return path;
}

std::string Shape::description() const
{
    return std::visit(
        [](const auto& k) -> std::string {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Rectangle>) {
                return "Rectangle()";
            } else if constexpr (std::is_same_v<K, RoundedRectangle>) {
                std::string size = k.cornerSize.width == k.cornerSize.height
                    ? "cornerRadius: " + formatNumber(k.cornerSize.width)
                    : "cornerSize: (" + formatNumber(k.cornerSize.width) + ", " + formatNumber(k.cornerSize.height)
                        + ")";
                return "RoundedRectangle(" + size + ", style: " + styleName(k.style) + ")";
            } else if constexpr (std::is_same_v<K, UnevenRoundedRectangle>) {
                return "UnevenRoundedRectangle(topLeading: " + formatNumber(k.radii.topLeading) + ", bottomLeading: "
                    + formatNumber(k.radii.bottomLeading) + ", bottomTrailing: " + formatNumber(k.radii.bottomTrailing)
                    + ", topTrailing: " + formatNumber(k.radii.topTrailing) + ", style: " + styleName(k.style) + ")";
            } else if constexpr (std::is_same_v<K, Capsule>) {
                return "Capsule(style: " + styleName(k.style) + ")";
            } else if constexpr (std::is_same_v<K, Circle>) {
                return "Circle()";
            } else if constexpr (std::is_same_v<K, Arc>) {
                return "Arc(startAngle: " + formatNumber(k.startAngle.degrees()) + "°, endAngle: "
                    + formatNumber(k.endAngle.degrees()) + "°, clockwise: " + (k.clockwise ? "true" : "false")
                    + (k.insetAmount != 0 ? ", inset: " + formatNumber(k.insetAmount) : "") + ")";
            } else {
                return "Ellipse()";
            }
        },
        kind_);
}

} // namespace platform::ui

namespace platform::ui {

std::string StrokeStyle::description() const
{
    static constexpr const char* caps[] = {"butt", "round", "square"};
    static constexpr const char* joins[] = {"miter", "round", "bevel"};
    const StrokeStyle plain;
    std::string out = "lineWidth: " + formatNumber(lineWidth);
    if (lineCap != plain.lineCap) {
        out += std::string(", lineCap: ") + caps[static_cast<int>(lineCap)];
    }
    if (lineJoin != plain.lineJoin) {
        out += std::string(", lineJoin: ") + joins[static_cast<int>(lineJoin)];
    }
    if (miterLimit != plain.miterLimit) {
        out += ", miterLimit: " + formatNumber(miterLimit);
    }
    if (!dash.empty()) {
        out += ", dash: [";
        for (std::size_t i = 0; i < dash.size(); ++i) {
            out += (i ? ", " : "") + formatNumber(dash[i]);
        }
        out += "], dashPhase: " + formatNumber(dashPhase);
    }
    return out;
}

} // namespace platform::ui
