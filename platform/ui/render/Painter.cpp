#include "platform/ui/render/Painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <librsvg/rsvg.h>

#include "platform/ui/description/NativeHost.h"
#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/render/BitmapImpl.h"
#include "platform/ui/render/PaintBounds.h"

namespace platform::ui {

namespace {

void appendPath(cairo_t* cr, const Path& path)
{
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        switch (e.verb) {
        case Path::Verb::move:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Path::Verb::line:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Path::Verb::cubic:
            cairo_curve_to(
                cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case Path::Verb::close:
            cairo_close_path(cr);
            break;
        }
    }
}

void addStops(cairo_pattern_t* pattern, const Gradient& gradient)
{
    for (const auto& stop : gradient.stops) {
        cairo_pattern_add_color_stop_rgba(
            pattern, std::clamp(stop.location, 0.0, 1.0), stop.color.r, stop.color.g, stop.color.b, stop.color.a);
    }
}

// A conic gradient as a Cairo mesh: one sector patch per piece of the turn (none wider than 15°,
// split where the stops and the seam are), reaching past every corner of `bounds`.
cairo_pattern_t* conicPattern(const AngularGradient& g, Point center, const Rect& bounds)
{
    double radius = 1;
    for (Point corner : {Point{bounds.minX(), bounds.minY()}, Point{bounds.maxX(), bounds.minY()},
             Point{bounds.minX(), bounds.maxY()}, Point{bounds.maxX(), bounds.maxY()}}) {
        radius = std::max(radius, std::hypot(corner.x - center.x, corner.y - center.y) + 1);
    }
    if (!std::isfinite(radius))
        radius = 1;
    std::vector<double> breaks{0, g.span(), g.seam(), 360};
    for (const auto& stop : g.gradient.stops) {
        if (std::isfinite(stop.location))
            breaks.push_back(std::clamp(stop.location, 0.0, 1.0) * g.span());
    }
    std::sort(breaks.begin(), breaks.end());
    const double start = std::isfinite(g.startAngle.degrees()) ? g.startAngle.degrees() : 0;
    // Colours just inside a piece, so each side of a seam keeps its own.
    constexpr double inside = 1e-6;
    cairo_pattern_t* pattern = cairo_pattern_create_mesh();
    auto at = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return Point{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
    };
    for (std::size_t i = 1; i < breaks.size(); ++i) {
        const double from = breaks[i - 1], to = breaks[i];
        if (to - from <= 0)
            continue;
        const int pieces = std::max(1, static_cast<int>(std::ceil((to - from) / 15)));
        for (int p = 0; p < pieces; ++p) {
            const double t0 = from + (to - from) * p / pieces, t1 = from + (to - from) * (p + 1) / pieces;
            const Color c0 = g.colorAt(start + std::min(t0 + inside, to));
            const Color c1 = g.colorAt(start + std::max(t1 - inside, from));
            const double a0 = (start + t0) * std::numbers::pi / 180, a1 = (start + t1) * std::numbers::pi / 180;
            const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4) * radius;
            const Point p0 = at(start + t0), p1 = at(start + t1);
            cairo_mesh_pattern_begin_patch(pattern);
            cairo_mesh_pattern_move_to(pattern, center.x, center.y);
            cairo_mesh_pattern_line_to(pattern, p0.x, p0.y);
            cairo_mesh_pattern_curve_to(pattern, p0.x - k * std::sin(a0), p0.y + k * std::cos(a0),
                p1.x + k * std::sin(a1), p1.y - k * std::cos(a1), p1.x, p1.y);
            cairo_mesh_pattern_line_to(pattern, center.x, center.y);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 0, c0.r, c0.g, c0.b, c0.a);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 1, c0.r, c0.g, c0.b, c0.a);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 2, c1.r, c1.g, c1.b, c1.a);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 3, c1.r, c1.g, c1.b, c1.a);
            cairo_mesh_pattern_end_patch(pattern);
        }
    }
    return pattern;
}

// Sets the source for a paint; gradient points are in the unit square of `bounds`.
void setSource(cairo_t* cr, const Paint& paint, const Rect& bounds)
{
    if (auto c = std::get_if<Color>(&paint)) {
        cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
        return;
    }
    cairo_pattern_t* pattern = nullptr;
    auto at = [&](UnitPoint u) {
        return Point{bounds.minX() + u.x * bounds.width(), bounds.minY() + u.y * bounds.height()};
    };
    if (auto g = std::get_if<LinearGradient>(&paint)) {
        Point a = at(g->startPoint), b = at(g->endPoint);
        pattern = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
        addStops(pattern, g->gradient);
    } else if (auto r = std::get_if<RadialGradient>(&paint)) {
        Point c = at(r->center);
        pattern = cairo_pattern_create_radial(c.x, c.y, r->startRadius, c.x, c.y, r->endRadius);
        addStops(pattern, r->gradient);
    } else if (auto a = std::get_if<AngularGradient>(&paint)) {
        // A mesh has no extend of its own: its patches already reach past the bounds.
        cairo_pattern_t* conic = conicPattern(*a, at(a->center), bounds);
        cairo_set_source(cr, conic);
        cairo_pattern_destroy(conic);
        return;
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// Three box blurs in a row come within a few percent of a Gaussian blur.
void boxBlurPass(std::uint32_t* pixels, int width, int height, int stride, int radius, bool horizontal)
{
    if (radius <= 0) {
        return;
    }
    int length = horizontal ? width : height;
    int lines = horizontal ? height : width;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(length));
    int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> std::uint32_t& {
            return horizontal ? pixels[static_cast<std::ptrdiff_t>(l) * stride + i]
                              : pixels[static_cast<std::ptrdiff_t>(i) * stride + l];
        };
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = at(i);
        }
        std::uint32_t sum[4] = {0, 0, 0, 0};
        auto get
            = [&](int i) -> std::uint32_t { return i < 0 || i >= length ? 0u : line[static_cast<std::size_t>(i)]; };
        for (int i = -radius; i <= radius; ++i) {
            std::uint32_t p = get(i);
            for (int c = 0; c < 4; ++c) {
                sum[c] += (p >> (8 * c)) & 0xff;
            }
        }
        for (int i = 0; i < length; ++i) {
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                out |= ((sum[c] + static_cast<std::uint32_t>(window / 2)) / static_cast<std::uint32_t>(window))
                    << (8 * c);
            }
            at(i) = out;
            std::uint32_t leaving = get(i - radius), entering = get(i + radius + 1);
            for (int c = 0; c < 4; ++c) {
                sum[c] += ((entering >> (8 * c)) & 0xff);
                sum[c] -= ((leaving >> (8 * c)) & 0xff);
            }
        }
    }
}

void blurSurface(cairo_surface_t* surface, double radiusPixels)
{
    if (radiusPixels < 0.5 || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface) / 4;
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    // The blur radius is taken as twice the Gaussian deviation.
    double sigma = radiusPixels / 2;
    // Past the surface's size a wider box changes nothing but the running time.
    double wanted = (std::sqrt(12 * sigma * sigma / 3 + 1) - 1) / 2;
    int box = static_cast<int>(std::clamp(
        std::isfinite(wanted) ? std::round(wanted) : 1.0, 1.0, static_cast<double>(std::max({1, width, height}))));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(pixels, width, height, stride, box, true);
        boxBlurPass(pixels, width, height, stride, box, false);
    }
    cairo_surface_mark_dirty(surface);
}

struct Scope {
    enum class Kind { save, layer } kind;
    DisplayList::PushLayer layer;
};

class CairoPainter {
public:
    // `cull`: commands wholly outside the clip are not drawn (a part of a window painted again).
    CairoPainter(cairo_t* cr, double scale, bool cull = false)
        : cr_(cr)
        , scale_(scale)
        , cull_(cull)
    {
    }

    void run(const DisplayList& list)
    {
        const auto& items = list.items();
        for (std::size_t n = 0; n < items.size(); ++n) {
            // A picture alone in a clip (a rounded thumbnail) is filled into the clip's outline
            // instead of masked by it, which avoids building a clip mask.
            if (n + 2 < items.size()) {
                auto clip = std::get_if<DisplayList::PushClip>(&items[n]);
                auto image = std::get_if<DisplayList::Image>(&items[n + 1]);
                if (clip && image && std::holds_alternative<DisplayList::Pop>(items[n + 2]) && !image->tint
                    && !image->tile && image->image && image->image->surface() && clip->antialiased
                    && contains(image->rect, clip->path.boundingRect())) {
                    if (!culled(items[n + 1])) {
                        drawImage(*image, &clip->path, clip->evenOdd);
                    }
                    n += 2;
                    continue;
                }
            }
            if (culled(items[n])) {
                continue;
            }
            std::visit([&](const auto& i) { draw(i); }, items[n]);
        }
        while (!scopes_.empty()) {
            draw(DisplayList::Pop{});
        }
    }

private:
    // Whether a drawing command lies wholly outside the clip, when such commands are left out.
    bool culled(const DisplayList::Item& item) const
    {
        if (!cull_) {
            return false;
        }
        const auto bounds = paintedBounds(item);
        if (!bounds) {
            return false;
        }
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
        return !(bounds->minX() < x1 && x0 < bounds->maxX() && bounds->minY() < y1 && y0 < bounds->maxY());
    }

    void draw(const DisplayList::Fill& f)
    {
        appendPath(cr_, f.path);
        cairo_set_fill_rule(cr_, f.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setSource(cr_, f.paint, f.bounds);
        cairo_fill(cr_);
    }

    void draw(const DisplayList::Stroke& s)
    {
        appendPath(cr_, s.path);
        const StrokeStyle& style = s.style;
        cairo_set_line_width(cr_, style.lineWidth);
        static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
        static constexpr cairo_line_join_t joins[]
            = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
        cairo_set_line_cap(cr_, caps[static_cast<int>(style.lineCap)]);
        cairo_set_line_join(cr_, joins[static_cast<int>(style.lineJoin)]);
        cairo_set_miter_limit(cr_, style.miterLimit);
        // Cairo refuses dash patterns of negative or all-zero lengths; such a dash draws solid.
        const bool dashed = !style.dash.empty()
            && std::all_of(style.dash.begin(), style.dash.end(), [](double d) { return d >= 0 && std::isfinite(d); })
            && std::any_of(style.dash.begin(), style.dash.end(), [](double d) { return d > 0; });
        cairo_set_dash(cr_, dashed ? style.dash.data() : nullptr, dashed ? static_cast<int>(style.dash.size()) : 0,
            std::isfinite(style.dashPhase) ? style.dashPhase : 0);
        setSource(cr_, s.paint, s.bounds);
        cairo_stroke(cr_);
        cairo_set_dash(cr_, nullptr, 0, 0);
    }

    void draw(const DisplayList::Text& t)
    {
        PangoLayout* layout = t.layout ? t.layout->pangoLayout() : nullptr;
        if (!layout) {
            return;
        }
        cairo_save(cr_);
        cairo_move_to(cr_, t.origin.x + t.layout->offsetX(), t.origin.y);
        if (std::holds_alternative<Color>(t.paint)) {
            setSource(cr_, t.paint, t.bounds);
            pango_cairo_show_layout(cr_, layout);
        } else {
            // Gradient text: the glyph outlines filled with the gradient.
            pango_cairo_layout_path(cr_, layout);
            setSource(cr_, t.paint, t.bounds);
            cairo_fill(cr_);
        }
        cairo_restore(cr_);
    }

    static bool contains(const Rect& outer, const Rect& inner)
    {
        return inner.minX() >= outer.minX() - 0.01 && inner.minY() >= outer.minY() - 0.01
            && inner.maxX() <= outer.maxX() + 0.01 && inner.maxY() <= outer.maxY() + 0.01;
    }

    // Sets a raster picture as the source for `rect`, resampled once to the device size when
    // drawn without rotation.
    void setImageSource(const DisplayList::Image& i)
    {
        const DecodedImage& image = *i.image;
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        cairo_surface_t* source = image.surface();
        double w = image.size().width, h = image.size().height;
        Rect rect = i.rect;
        bool pixelExact = false;
        if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) {
            // Checked as doubles first: a picture framed absurdly large is drawn
            // scaled, never resampled into a huge copy.
            double dw = rect.width() * m.xx, dh = rect.height() * m.yy;
            bool sane = std::isfinite(dw) && std::isfinite(dh) && dw >= 0.5 && dh >= 0.5 && dw <= 4096 && dh <= 4096;
            int pw = sane ? static_cast<int>(std::lround(dw)) : 0;
            int ph = sane ? static_cast<int>(std::lround(dh)) : 0;
            if (pw > 0 && ph > 0) {
                if (pw != static_cast<int>(w) || ph != static_cast<int>(h)) {
                    source = image.resampled(pw, ph, i.interpolation);
                    w = pw;
                    h = ph;
                }
                // Snapped to whole device pixels, the copy is a plain blit (no filtering).
                double x = std::round(m.x0 + rect.minX() * m.xx), y = std::round(m.y0 + rect.minY() * m.yy);
                rect = {(x - m.x0) / m.xx, (y - m.y0) / m.yy, pw / m.xx, ph / m.yy};
                pixelExact = true;
            }
        }
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_matrix_t toImage;
        cairo_matrix_init_scale(&toImage, w / rect.width(), h / rect.height());
        cairo_matrix_translate(&toImage, -rect.minX(), -rect.minY());
        cairo_pattern_set_matrix(pattern, &toImage);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(
            pattern, pixelExact ? CAIRO_FILTER_NEAREST : static_cast<cairo_filter_t>(cairoFilter(i.interpolation)));
        cairo_set_source(cr_, pattern);
        cairo_pattern_destroy(pattern);
    }

    void drawImage(const DisplayList::Image& i, const Path* outline, bool evenOdd)
    {
        if (outline) {
            appendPath(cr_, *outline);
        } else {
            cairo_new_path(cr_);
            cairo_rectangle(cr_, i.rect.minX(), i.rect.minY(), i.rect.width(), i.rect.height());
        }
        cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // A clip's outline keeps its own smoothing; a bare picture's edges are smoothed on request.
        if (!outline && !i.antialiased) {
            cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        }
        setImageSource(i);
        cairo_fill(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    }

    void draw(const DisplayList::Image& i)
    {
        if (!i.image || i.image->error() || i.rect.isEmpty()) {
            return;
        }
        const DecodedImage& image = *i.image;
        if (image.surface() && !i.tint && !i.tile) {
            drawImage(i, nullptr, false);
            return;
        }
        cairo_save(cr_);
        cairo_rectangle(cr_, i.rect.minX(), i.rect.minY(), i.rect.width(), i.rect.height());
        cairo_clip(cr_);
        if (i.tint) {
            cairo_push_group(cr_);
        }
        if (image.svg()) {
            RsvgRectangle viewport{i.rect.minX(), i.rect.minY(), i.rect.width(), i.rect.height()};
            rsvg_handle_render_document(image.svg(), cr_, &viewport, nullptr);
        } else if (image.surface()) {
            double sx = i.tile ? 1 : i.rect.width() / image.size().width;
            double sy = i.tile ? 1 : i.rect.height() / image.size().height;
            cairo_translate(cr_, i.rect.minX(), i.rect.minY());
            cairo_scale(cr_, sx, sy);
            cairo_set_source_surface(cr_, image.surface(), 0, 0);
            cairo_pattern_t* pattern = cairo_get_source(cr_);
            cairo_pattern_set_extend(pattern, i.tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(cairoFilter(i.interpolation)));
            cairo_paint(cr_);
        }
        if (i.tint) {
            cairo_pattern_t* mask = cairo_pop_group(cr_);
            cairo_set_source_rgba(cr_, i.tint->r, i.tint->g, i.tint->b, i.tint->a);
            cairo_mask(cr_, mask);
            cairo_pattern_destroy(mask);
        }
        cairo_restore(cr_);
    }

    void draw(const DisplayList::PushClip& c)
    {
        cairo_save(cr_);
        appendPath(cr_, c.path);
        cairo_set_fill_rule(cr_, c.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr_, c.antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_clip(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        scopes_.push_back({Scope::Kind::save, {}});
    }

    void draw(const DisplayList::PushScroll& s)
    {
        cairo_save(cr_);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, s.viewport.minX(), s.viewport.minY(), s.viewport.width(), s.viewport.height());
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_clip(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        scopes_.push_back({Scope::Kind::save, {}});
    }

    void draw(const DisplayList::PushTransform& t)
    {
        cairo_save(cr_);
        const auto& m = t.transform;
        cairo_matrix_t matrix{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_transform(cr_, &matrix);
        scopes_.push_back({Scope::Kind::save, {}});
    }

    void draw(const DisplayList::PushLayer& l)
    {
        cairo_save(cr_);
        // Only the area the content (and its blur or shadow) can reach is drawn into the layer.
        double spread = 3 * std::max(l.blurRadius, l.shadow ? l.shadow->radius : 0.0);
        Rect area = l.bounds.insetBy(-spread, -spread);
        if (l.shadow) {
            area = area.unionWith(area.offsetBy(l.shadow->x, l.shadow->y));
        }
        cairo_rectangle(cr_, area.minX(), area.minY(), area.width(), area.height());
        cairo_clip(cr_);
        cairo_push_group(cr_);
        scopes_.push_back({Scope::Kind::layer, l});
    }

    void draw(const DisplayList::NativeHost& n)
    {
        if (!n.content || n.rect.isEmpty()) {
            return;
        }
        cairo_save(cr_);
        cairo_rectangle(cr_, n.rect.minX(), n.rect.minY(), n.rect.width(), n.rect.height());
        cairo_clip(cr_);
        n.content->paintStandIn(cr_, n.rect);
        cairo_restore(cr_);
    }

    void draw(const DisplayList::Pop&)
    {
        if (scopes_.empty()) {
            return;
        }
        Scope scope = scopes_.back();
        scopes_.pop_back();
        if (scope.kind == Scope::Kind::save) {
            cairo_restore(cr_);
            return;
        }
        const auto& l = scope.layer;
        cairo_pattern_t* content = cairo_pop_group(cr_);
        cairo_surface_t* surface = nullptr;
        cairo_pattern_get_surface(content, &surface);
        if (l.blurRadius > 0 && surface) {
            blurSurface(surface, l.blurRadius * scale_);
        }
        if (l.shadow && surface) {
            // The shadow is the content's coverage, blurred, tinted and offset.
            cairo_push_group(cr_);
            cairo_set_source_rgba(cr_, l.shadow->color.r, l.shadow->color.g, l.shadow->color.b, l.shadow->color.a);
            cairo_mask(cr_, content);
            cairo_pattern_t* shadow = cairo_pop_group(cr_);
            cairo_surface_t* shadowSurface = nullptr;
            cairo_pattern_get_surface(shadow, &shadowSurface);
            if (shadowSurface) {
                blurSurface(shadowSurface, l.shadow->radius * scale_);
            }
            cairo_save(cr_);
            cairo_translate(cr_, l.shadow->x, l.shadow->y);
            cairo_set_source(cr_, shadow);
            cairo_paint_with_alpha(cr_, l.opacity);
            cairo_restore(cr_);
            cairo_pattern_destroy(shadow);
        }
        cairo_set_source(cr_, content);
        cairo_paint_with_alpha(cr_, l.opacity);
        cairo_pattern_destroy(content);
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    double scale_;
    bool cull_;
    std::vector<Scope> scopes_;
};

// Fills what the clip leaves with the background, or clears it without one.
void fillWith(cairo_t* cr, std::optional<Color> background)
{
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (background) {
        cairo_set_source_rgba(cr, background->r, background->g, background->b, background->a);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// Paints the list over the target, first filled with the background (cleared without one)
// unless it is known to be clear already.
void paintInto(
    const DisplayList& list, Bitmap& target, double scale, std::optional<Color> background, bool alreadyClear)
{
    if (!target.impl()) {
        return;
    }
    Bitmap& bitmap = target;
    cairo_t* cr = cairo_create(bitmap.impl()->surface);
    if (!alreadyClear) {
        fillWith(cr, background);
    }
    cairo_scale(cr, scale, scale);
    CairoPainter(cr, scale).run(list);
    cairo_destroy(cr);
    cairo_surface_flush(bitmap.impl()->surface);
}

} // namespace

Bitmap Painter::paint(const DisplayList& list, Size size, double scale, std::optional<Color> background)
{
    int width = static_cast<int>(std::ceil(std::max(0.0, size.width) * scale));
    int height = static_cast<int>(std::ceil(std::max(0.0, size.height) * scale));
    Bitmap bitmap(width, height);
    // A new surface starts cleared: clearing it again would touch every page of a screen-sized
    // bitmap for nothing.
    paintInto(list, bitmap, scale, background, !background);
    return bitmap;
}

void Painter::paint(const DisplayList& list, Bitmap& target, double scale, std::optional<Color> background)
{
    paintInto(list, target, scale, background, false);
}

void Painter::paintRegion(
    const DisplayList& list, Bitmap& target, double scale, Point origin, Size pixels, std::optional<Color> background)
{
    if (!target.impl()) {
        return;
    }
    cairo_surface_t* surface = target.impl()->surface;
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, 0, 0, pixels.width, pixels.height);
    cairo_clip(cr);
    fillWith(cr, background);
    cairo_translate(cr, -origin.x, -origin.y);
    cairo_scale(cr, scale, scale);
    CairoPainter(cr, scale, true).run(list);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

void Painter::paint(const DisplayList& list, void* cairoContext, double scale)
{
    auto* cr = static_cast<cairo_t*>(cairoContext);
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    CairoPainter(cr, scale).run(list);
    cairo_restore(cr);
}

} // namespace platform::ui
