#include "platform/ui/render/RetainedCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/ui/render/BitmapImpl.h"
#include "platform/ui/render/PaintBounds.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/render/RetainedCanvasImpl.h"

namespace platform::ui {

namespace {

// Device pixels, right and bottom edges excluded.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
    PixelBox meet(const PixelBox& o) const
    {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    PixelBox join(const PixelBox& o) const
    {
        if (empty()) {
            return o;
        }
        if (o.empty()) {
            return *this;
        }
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    PixelBox moved(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    bool contains(const PixelBox& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    bool intersects(const PixelBox& o) const { return !meet(o).empty(); }
};

// A device rectangle (possibly fractional, possibly huge), to whole pixels: widened to the
// pixels it touches, or narrowed to those it covers whole.
PixelBox pixelsTouched(const Rect& r)
{
    const auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
    if (!(r.width() > 0 && r.height() > 0)) {
        return {};
    }
    return {clampInt(std::floor(r.minX())), clampInt(std::floor(r.minY())), clampInt(std::ceil(r.maxX())),
        clampInt(std::ceil(r.maxY()))};
}

PixelBox pixelsCovered(const Rect& r)
{
    const auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
    if (!(r.width() > 0 && r.height() > 0)) {
        return {};
    }
    return {clampInt(std::ceil(r.minX() - 1e-6)), clampInt(std::ceil(r.minY() - 1e-6)),
        clampInt(std::floor(r.maxX() + 1e-6)), clampInt(std::floor(r.maxY() + 1e-6))};
}

bool axisAligned(const AffineTransform& m)
{
    return m.b == 0 && m.c == 0;
}

// Whether an outline is an axis-aligned rectangle (four corners, in either turning).
bool isRectangle(const Path& path)
{
    const auto& e = path.elements();
    std::size_t n = e.size();
    if (n > 0 && e[n - 1].verb == Path::Verb::close) {
        --n;
    }
    if (n < 4 || n > 5 || e[0].verb != Path::Verb::move) {
        return false;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (e[i].verb != Path::Verb::line) {
            return false;
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const Point a = e[i].points[0], b = e[(i + 1) % 4].points[0];
        if (a.x != b.x && a.y != b.y) {
            return false;
        }
    }
    return n == 4 || e[4].points[0] == e[0].points[0];
}

bool opensScope(const DisplayList::Item& item)
{
    return std::holds_alternative<DisplayList::PushClip>(item)
        || std::holds_alternative<DisplayList::PushTransform>(item)
        || std::holds_alternative<DisplayList::PushLayer>(item)
        || std::holds_alternative<DisplayList::PushScroll>(item);
}

// The scroll view whose content is moved instead of painted again, as one list holds it.
struct MovedScroll {
    std::uintptr_t content = 0;
    Point offset;
    std::size_t push = 0; // the index of its scope command
    PixelBox moved; // the device pixels whose content moves: the viewport's whole pixels
    PixelBox touched; // every pixel the viewport touches
    double toDeviceX = 1, toDeviceY = 1;
};

// What paints, one entry per command (or per blurred or shadowed layer, whose pixels depend on
// all it holds), with where it can paint.
struct Leaf {
    std::uint64_t digest = 0; // of the command, its scopes and the command before it
    PixelBox box;
    bool inMoved = false; // inside the moved scroll view (drawn with its offset)
    bool base = false; // beneath the moved scroll view and, under it, hidden or of one colour
    bool layer = false; // a blurred or shadowed layer
};

struct ScopeState {
    AffineTransform ctm;
    Rect clip; // device bounding box
    std::uint64_t scope = 0;
    Point shift;
    bool shifting = false; // coordinates here are moved by `shift`
    bool inMoved = false;
    bool plain = true; // clips are rectangles, transforms axis-aligned, no layers
};

// The scroll views of a list: where they sit, keyed by content.
struct ScrollSeen {
    std::uintptr_t content;
    Point offset;
    std::size_t push;
    Rect viewport; // device, clipped
    AffineTransform ctm;
    bool plain;
};

class LeafWalk {
public:
    LeafWalk(double scale, int width, int height, TextDigests& texts)
        : texts_(texts)
        , scale_(scale)
        , canvas_{0, 0, static_cast<double>(width), static_cast<double>(height)}
    {
    }

    std::vector<ScrollSeen> scrolls(const DisplayList& list, bool drawn)
    {
        drawn_ = drawn;
        std::vector<ScrollSeen> out;
        std::vector<ScopeState> stack{root()};
        const auto& items = list.items();
        for (std::size_t n = 0; n < items.size(); ++n) {
            if (const auto* s = std::get_if<DisplayList::PushScroll>(&items[n])) {
                const ScopeState& top = stack.back();
                out.push_back({s->content, s->offset, n, top.clip.intersection(top.ctm.apply(s->viewport)), top.ctm,
                    top.plain && axisAligned(top.ctm)});
            }
            enter(stack, items[n], nullptr, 0);
        }
        return out;
    }

    // Where the blurred and shadowed layers of a list paint.
    std::vector<PixelBox> layerBoxes(const DisplayList& list)
    {
        std::vector<PixelBox> out;
        std::vector<ScopeState> stack{root()};
        const auto& items = list.items();
        for (std::size_t n = 0; n < items.size(); ++n) {
            const auto* layer = std::get_if<DisplayList::PushLayer>(&items[n]);
            if (layer && (layer->blurRadius > 0 || layer->shadow)) {
                const ScopeState& top = stack.back();
                out.push_back(pixelsTouched(top.clip.intersection(top.ctm.apply(layerArea(*layer)))));
                n = scopeEnd(items, n);
            } else if (opensScope(items[n]) || std::holds_alternative<DisplayList::Pop>(items[n])) {
                enter(stack, items[n], nullptr, 0);
            }
        }
        return out;
    }

    // `drawn`: the list drawn last.
    std::vector<Leaf> leaves(const DisplayList& list, const MovedScroll* moved, bool drawn)
    {
        drawn_ = drawn;
        std::vector<Leaf> out;
        out.reserve(list.items().size());
        std::vector<ScopeState> stack{root()};
        const auto& items = list.items();
        owns_.clear();
        // The last opaque one-colour rectangle beneath the moved view that covers all it shows.
        std::size_t cover = 0;
        bool covered = false;
        for (std::size_t n = 0; n < items.size(); ++n) {
            const auto& item = items[n];
            const ScopeState& top = stack.back();
            const auto* layer = std::get_if<DisplayList::PushLayer>(&item);
            if (layer && (layer->blurRadius > 0 || layer->shadow)) {
                // All the layer holds, as one.
                Digest d;
                d.word(top.scope);
                std::size_t end = n;
                int depth = 0;
                std::vector<Point> shifts{top.shifting ? top.shift : Point{}};
                for (; end < items.size(); ++end) {
                    digestItem(d, items[end], shifts.back(), texts_, drawn_);
                    if (std::holds_alternative<DisplayList::Pop>(items[end])) {
                        shifts.pop_back();
                        if (--depth == 0) {
                            break;
                        }
                    } else if (std::holds_alternative<DisplayList::PushTransform>(items[end])) {
                        shifts.push_back({});
                        ++depth;
                    } else if (opensScope(items[end])) {
                        shifts.push_back(shifts.back());
                        ++depth;
                    }
                }
                addLeaf(out, d.value(), top.clip.intersection(top.ctm.apply(layerArea(*layer))), top.inMoved);
                out.back().layer = true;
                n = end;
                continue;
            }
            if (const auto bounds = paintedBounds(item)) {
                Digest d;
                d.word(top.scope);
                digestItem(d, item, top.shifting ? top.shift : Point{}, texts_, drawn_);
                addLeaf(out, d.value(), top.clip.intersection(top.ctm.apply(*bounds)), top.inMoved);
                if (moved && n < moved->push && !top.inMoved && top.plain && axisAligned(top.ctm)) {
                    const auto* fill = std::get_if<DisplayList::Fill>(&item);
                    const auto* color = fill ? std::get_if<Color>(&fill->paint) : nullptr;
                    if (color && color->a >= 1 && isRectangle(fill->path)
                        && pixelsCovered(top.clip.intersection(top.ctm.apply(fill->path.boundingRect())))
                               .contains(moved->touched)) {
                        cover = out.size() - 1;
                        covered = true;
                    }
                }
                continue;
            }
            enter(stack, item, moved, n);
        }
        if (covered) {
            for (std::size_t i = 0; i <= cover; ++i) {
                out[i].base = true;
            }
        }
        return out;
    }

private:
    // Where a layer paints, its blur and shadow included (as the painter draws it).
    static Rect layerArea(const DisplayList::PushLayer& layer)
    {
        const double spread = 3 * std::max(layer.blurRadius, layer.shadow ? layer.shadow->radius : 0.0);
        Rect area = layer.bounds.insetBy(-spread, -spread);
        if (layer.shadow) {
            area = area.unionWith(area.offsetBy(layer.shadow->x, layer.shadow->y));
        }
        return area;
    }

    // The index of the pop that closes the scope opened at `push`.
    static std::size_t scopeEnd(const std::vector<DisplayList::Item>& items, std::size_t push)
    {
        int depth = 0;
        for (std::size_t n = push; n < items.size(); ++n) {
            if (std::holds_alternative<DisplayList::Pop>(items[n])) {
                if (--depth == 0) {
                    return n;
                }
            } else if (opensScope(items[n])) {
                ++depth;
            }
        }
        return items.size();
    }

    ScopeState root() const
    {
        ScopeState s;
        s.ctm = AffineTransform::scale(scale_, scale_);
        s.clip = canvas_;
        return s;
    }

    // A leaf's digest takes in the nearest one before it that it overlaps (among the last few),
    // so that two overlapping commands drawn in the other order differ.
    void addLeaf(std::vector<Leaf>& out, std::uint64_t own, const Rect& device, bool inMoved)
    {
        const PixelBox box = pixelsTouched(device);
        std::uint64_t beneath = 0;
        const std::size_t first = out.size() > lookBack ? out.size() - lookBack : 0;
        for (std::size_t i = out.size(); i > first; --i) {
            if (out[i - 1].box.intersects(box)) {
                beneath = owns_[i - 1];
                break;
            }
        }
        Digest d;
        d.word(own);
        d.word(beneath);
        owns_.push_back(own);
        out.push_back({d.value(), box, inMoved, false});
    }

    static constexpr std::size_t lookBack = 16;
    std::vector<std::uint64_t> owns_;

    void enter(std::vector<ScopeState>& stack, const DisplayList::Item& item, const MovedScroll* moved, std::size_t n)
    {
        if (std::holds_alternative<DisplayList::Pop>(item)) {
            if (stack.size() > 1) {
                stack.pop_back();
            }
            return;
        }
        ScopeState next = stack.back();
        Digest d;
        d.word(next.scope);
        digestItem(d, item, next.shifting ? next.shift : Point{}, texts_, drawn_);
        next.scope = d.value();
        if (const auto* c = std::get_if<DisplayList::PushClip>(&item)) {
            next.clip = next.clip.intersection(next.ctm.apply(c->path.boundingRect()));
            next.plain = next.plain && isRectangle(c->path);
        } else if (const auto* t = std::get_if<DisplayList::PushTransform>(&item)) {
            next.ctm = t->transform.then(next.ctm);
            next.shifting = false;
            next.shift = {};
            next.plain = next.plain && axisAligned(next.ctm);
        } else if (const auto* l = std::get_if<DisplayList::PushLayer>(&item)) {
            next.clip = next.clip.intersection(next.ctm.apply(l->bounds));
            next.plain = false;
        } else if (const auto* s = std::get_if<DisplayList::PushScroll>(&item)) {
            next.clip = next.clip.intersection(next.ctm.apply(s->viewport));
            if (moved && n == moved->push) {
                // The moved view's own digest leaves out its offset: what it holds is measured
                // from its content's corner instead.
                Digest own;
                own.word(stack.back().scope);
                own.word(0x5c5011);
                own.rect(s->viewport, next.shifting ? next.shift : Point{});
                next.scope = own.value();
                const Point outer = next.shifting ? next.shift : Point{};
                next.inMoved = true;
                next.shifting = true;
                next.shift = outer + s->offset;
            }
        }
        stack.push_back(next);
    }

    TextDigests& texts_;
    bool drawn_ = false;
    double scale_;
    Rect canvas_;
};

std::optional<MovedScroll> movedScroll(const ScrollSeen& now, const ScrollSeen& before)
{
    if (!now.plain || !before.plain || now.viewport != before.viewport || now.ctm.a != before.ctm.a
        || now.ctm.d != before.ctm.d || now.offset == before.offset) {
        return std::nullopt;
    }
    MovedScroll m;
    m.content = now.content;
    m.offset = now.offset;
    m.push = now.push;
    m.moved = pixelsCovered(now.viewport);
    m.touched = pixelsTouched(now.viewport);
    m.toDeviceX = now.ctm.a;
    m.toDeviceY = now.ctm.d;
    return m;
}

class DamageList {
public:
    void add(const PixelBox& box, const PixelBox& canvas)
    {
        const PixelBox b = box.meet(canvas);
        if (!b.empty()) {
            boxes_.push_back(b);
        }
    }
    // Fewer, larger boxes: two merge when their union costs little more than the two.
    std::vector<PixelBox> merged() const
    {
        std::vector<PixelBox> out = boxes_;
        bool changed = true;
        while (changed) {
            changed = false;
            for (std::size_t i = 0; i < out.size() && !changed; ++i) {
                for (std::size_t j = i + 1; j < out.size(); ++j) {
                    const PixelBox u = out[i].join(out[j]);
                    if (u.area() <= out[i].area() + out[j].area() + 64 * 64 || out[i].contains(out[j])
                        || out[j].contains(out[i])) {
                        out[i] = u;
                        out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
                        changed = true;
                        break;
                    }
                }
            }
        }
        return out;
    }
    bool empty() const { return boxes_.empty(); }
    const std::vector<PixelBox>& boxes() const { return boxes_; }

private:
    std::vector<PixelBox> boxes_;
};

cairo_surface_t* surfaceOf(const Bitmap& b)
{
    return b.impl()->surface;
}

// Copies `box` (device pixels) from a bitmap whose first pixel lies at (sx, sy), moved by
// (dx, dy), onto one whose first pixel lies at (tx, ty).
void copyPixels(const Bitmap& from, int sx, int sy, Bitmap& to, int tx, int ty, const PixelBox& box, int dx, int dy)
{
    if (box.empty()) {
        return;
    }
    cairo_t* cr = cairo_create(surfaceOf(to));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, box.x0 - tx, box.y0 - ty, box.x1 - box.x0, box.y1 - box.y0);
    cairo_clip(cr);
    cairo_set_source_surface(cr, surfaceOf(from), sx - dx - tx, sy - dy - ty);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// The outermost scroll view that moved alone, by whole device pixels, with most of its viewport
// left to keep: as the new list holds it, as the last one held it, and by how many device pixels
// its content moved.
struct ScrollMove {
    std::optional<MovedScroll> now;
    std::optional<MovedScroll> before;
    int dx = 0;
    int dy = 0;
};

ScrollMove findScrollMove(LeafWalk& walk, const DisplayList& last, const DisplayList& list)
{
    ScrollMove found;
    const auto before = walk.scrolls(last, true);
    for (const auto& now : walk.scrolls(list, false)) {
        const auto was = std::find_if(
            before.begin(), before.end(), [&](const ScrollSeen& seen) { return seen.content == now.content; });
        if (was == before.end()) {
            continue;
        }
        auto candidate = movedScroll(now, *was);
        if (!candidate) {
            continue;
        }
        const double mx = (now.offset.x - was->offset.x) * candidate->toDeviceX;
        const double my = (now.offset.y - was->offset.y) * candidate->toDeviceY;
        const PixelBox& kept = candidate->moved;
        if (std::abs(mx - std::round(mx)) > 1e-6 || std::abs(my - std::round(my)) > 1e-6
            || std::abs(mx) >= kept.x1 - kept.x0 || std::abs(my) >= kept.y1 - kept.y0) {
            continue;
        }
        found.dx = static_cast<int>(std::round(mx));
        found.dy = static_cast<int>(std::round(my));
        found.now = candidate;
        break;
    }
    if (found.now) {
        found.before = found.now;
        const auto was = std::find_if(
            before.begin(), before.end(), [&](const ScrollSeen& seen) { return seen.content == found.now->content; });
        found.before->offset = was->offset;
        found.before->push = was->push;
    }
    return found;
}

// The places of the leaves that changed, came or went (a leaf without its match on the other
// side), and of those whose pixels moved with the viewport's though they did not.
void damageChangedLeaves(const std::vector<Leaf>& oldLeaves, const std::vector<Leaf>& newLeaves,
    const ScrollMove& scroll, const PixelBox& canvas, DamageList& damage)
{
    const std::optional<MovedScroll>& moved = scroll.now;
    const int dx = scroll.dx, dy = scroll.dy;
    std::unordered_map<std::uint64_t, int> oldCount, newCount;
    oldCount.reserve(oldLeaves.size());
    newCount.reserve(newLeaves.size());
    for (const auto& leaf : oldLeaves) {
        ++oldCount[leaf.digest];
    }
    for (const auto& leaf : newLeaves) {
        ++newCount[leaf.digest];
    }
    const PixelBox shifted = moved ? moved->moved : PixelBox{};
    // Where the old pixels of a box are once the viewport's pixels moved.
    const auto whereNow = [&](const PixelBox& box) {
        if (moved && box.intersects(shifted)) {
            damage.add(box.meet(shifted).moved(-dx, -dy).meet(shifted), canvas);
            if (!shifted.contains(box)) {
                damage.add(box, canvas);
            }
        } else {
            damage.add(box, canvas);
        }
    };
    // Whether a leaf has its match on the other side (each match taken once).
    const auto takeMatch = [](std::unordered_map<std::uint64_t, int>& counts, std::uint64_t digest) {
        auto found = counts.find(digest);
        if (found == counts.end() || found->second == 0) {
            return false;
        }
        --found->second;
        return true;
    };
    for (const auto& leaf : oldLeaves) {
        if (!takeMatch(newCount, leaf.digest)) {
            whereNow(leaf.box);
        } else if (moved && !leaf.inMoved && !leaf.base && leaf.box.intersects(shifted)) {
            // Its pixels moved with the viewport's, though it did not.
            damage.add(leaf.box.meet(shifted).moved(-dx, -dy).meet(shifted), canvas);
        }
    }
    for (const auto& leaf : newLeaves) {
        if (!takeMatch(oldCount, leaf.digest)) {
            damage.add(leaf.box, canvas);
        } else if (moved && !leaf.inMoved && !leaf.base && leaf.box.intersects(shifted)) {
            damage.add(leaf.box.meet(shifted), canvas);
        }
    }
}

// The strip the moved content uncovers, and the viewport's part-covered edge pixels.
void damageAroundMovedScroll(const ScrollMove& scroll, const PixelBox& canvas, DamageList& damage)
{
    const int dx = scroll.dx, dy = scroll.dy;
    const PixelBox& viewport = scroll.now->moved;
    if (dy > 0) {
        damage.add({viewport.x0, viewport.y1 - dy, viewport.x1, viewport.y1}, canvas);
    } else if (dy < 0) {
        damage.add({viewport.x0, viewport.y0, viewport.x1, viewport.y0 - dy}, canvas);
    }
    if (dx > 0) {
        damage.add({viewport.x1 - dx, viewport.y0, viewport.x1, viewport.y1}, canvas);
    } else if (dx < 0) {
        damage.add({viewport.x0, viewport.y0, viewport.x0 - dx, viewport.y1}, canvas);
    }
    const PixelBox& touched = scroll.now->touched;
    damage.add({touched.x0, touched.y0, touched.x1, viewport.y0}, canvas);
    damage.add({touched.x0, viewport.y1, touched.x1, touched.y1}, canvas);
    damage.add({touched.x0, viewport.y0, viewport.x0, viewport.y1}, canvas);
    damage.add({viewport.x1, viewport.y0, touched.x1, viewport.y1}, canvas);
}

// A blurred or shadowed layer is painted whole where any of it is: its blur reads all of it.
void growOverLayers(std::vector<PixelBox>& boxes, const std::vector<PixelBox>& layers, const PixelBox& canvas)
{
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto& box : boxes) {
            for (const auto& area : layers) {
                if (area.intersects(box) && !box.contains(area.meet(canvas))) {
                    box = box.join(area.meet(canvas));
                    grew = true;
                }
            }
        }
    }
}

// Moves the pixels of the viewport whose content moved to their new place in the tiles.
template <typename Renew>
void moveViewportPixels(std::vector<RetainedCanvas::Tile>& tiles, const ScrollMove& scroll, const Renew& renew)
{
    const MovedScroll& moved = *scroll.now;
    const int dx = scroll.dx, dy = scroll.dy;
    const std::vector<RetainedCanvas::Tile> before = tiles;
    const PixelBox target = moved.moved.meet(moved.moved.moved(-dx, -dy));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const RetainedCanvas::Tile& tile = tiles[i];
        const PixelBox box{tile.x, tile.y, tile.x + tile.width, tile.y + tile.height};
        if (!box.intersects(moved.moved)) {
            continue;
        }
        // What the moved pixels leave of the viewport is painted: only a tile reaching beyond
        // the viewport keeps pixels of its own.
        renew(i, !moved.moved.contains(box));
        for (const auto& source : before) {
            const PixelBox from{source.x, source.y, source.x + source.width, source.y + source.height};
            copyPixels(source.bitmap, source.x, source.y, tiles[i].bitmap, tile.x, tile.y,
                target.meet(box).meet(from.moved(-dx, -dy)), dx, dy);
        }
    }
}

// Paints the boxes of `list`, each on its own on `scratch`, then copied into the tiles it falls
// on. Returns the number of device pixels painted.
template <typename Renew>
std::uint64_t paintBoxes(const DisplayList& list, const std::vector<PixelBox>& boxes, double scale,
    std::optional<Color> background, Bitmap& scratch, std::vector<RetainedCanvas::Tile>& tiles, const Renew& renew)
{
    std::uint64_t painted = 0;
    for (const auto& box : boxes) {
        if (box.empty()) {
            continue;
        }
        const int boxWidth = box.x1 - box.x0, boxHeight = box.y1 - box.y0;
        if (scratch.width() < boxWidth || scratch.height() < boxHeight) {
            scratch = Bitmap(std::max(boxWidth, scratch.width()), std::max(boxHeight, scratch.height()));
        }
        Painter::paintRegion(
            list, scratch, scale, {double(box.x0), double(box.y0)}, {double(boxWidth), double(boxHeight)}, background);
        painted += static_cast<std::uint64_t>(box.area());
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            RetainedCanvas::Tile& tile = tiles[i];
            const PixelBox tileBox{tile.x, tile.y, tile.x + tile.width, tile.y + tile.height};
            const PixelBox part = tileBox.meet(box);
            if (part.empty()) {
                continue;
            }
            renew(i, !part.contains(tileBox));
            copyPixels(scratch, box.x0, box.y0, tile.bitmap, tile.x, tile.y, part, 0, 0);
        }
    }
    return painted;
}

// The bitmap the boxes are painted on is kept for the next frames; one of more than a quarter of
// the canvas only while frames keep needing it (a scroll over a gradient), never after a whole
// painting.
void trimScratch(Bitmap& scratch, const std::vector<PixelBox>& boxes, int width, int height, bool whole)
{
    const bool large = std::int64_t(scratch.width()) * scratch.height() * 4 > std::int64_t(width) * height;
    const bool neededLarge = std::any_of(
        boxes.begin(), boxes.end(), [&](const PixelBox& box) { return box.area() * 4 > std::int64_t(width) * height; });
    if (large && (whole || !neededLarge)) {
        scratch = {};
    }
}

} // namespace

struct RetainedCanvas::Impl {
    TextDigests texts;
};

RetainedCanvas::RetainedCanvas()
    : impl_(std::make_unique<Impl>())
{
}

RetainedCanvas::~RetainedCanvas() = default;

Bitmap RetainedCanvas::takeBuffer(int width, int height)
{
    for (std::size_t i = 0; i < spare_.size(); ++i) {
        // Held elsewhere still (a texture on its way to the screen): not yet.
        if (spare_[i].impl().use_count() == 1 && spare_[i].width() == width && spare_[i].height() == height) {
            Bitmap b = std::move(spare_[i]);
            spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(i));
            return b;
        }
    }
    return Bitmap(width, height);
}

void RetainedCanvas::reset()
{
    tiles_.clear();
    spare_.clear();
    last_ = {};
    painted_ = false;
    impl_->texts.clear();
}

void RetainedCanvas::startOver(int width, int height, double scale, std::optional<Color> background)
{
    impl_->texts.clear();
    tiles_.clear();
    spare_.clear();
    width_ = width;
    height_ = height;
    scale_ = scale;
    background_ = background;
    for (int y = 0; y < height; y += tileSize) {
        for (int x = 0; x < width; x += tileSize) {
            tiles_.push_back({x, y, std::min(tileSize, width - x), std::min(tileSize, height - y), {}, 0});
        }
    }
}

// Tiles take new pixels when they change: the old ones may still be on their way to the screen,
// and are read while moving.
void RetainedCanvas::renewTile(std::size_t index, bool keep, std::vector<bool>& fresh)
{
    Tile& tile = tiles_[index];
    if (fresh[index]) {
        return;
    }
    Bitmap next = takeBuffer(tile.width, tile.height);
    if (keep && tile.bitmap.impl()) {
        copyPixels(tile.bitmap, tile.x, tile.y, next, tile.x, tile.y,
            {tile.x, tile.y, tile.x + tile.width, tile.y + tile.height}, 0, 0);
    }
    if (tile.bitmap.impl()) {
        spare_.push_back(std::move(tile.bitmap));
        // No more spares than tiles: the oldest goes (its texture, if any, keeps its pixels).
        if (spare_.size() > tiles_.size()) {
            spare_.erase(spare_.begin());
        }
    }
    tile.bitmap = std::move(next);
    fresh[index] = true;
    tile.version = ++versions_;
}

std::uint64_t RetainedCanvas::update(
    const DisplayList& list, int width, int height, double scale, std::optional<Color> background)
{
    width = std::max(0, width);
    height = std::max(0, height);
    const PixelBox canvas{0, 0, width, height};
    DamageList damage;
    ScrollMove scroll;
    std::vector<PixelBox> layers; // blurred or shadowed layers
    const bool whole
        = !painted_ || width != width_ || height != height_ || scale != scale_ || background != background_;
    TextDigests& texts = impl_->texts;
    if (whole) {
        startOver(width, height, scale, background);
        // In bands a tile high, so that no bitmap of the window's size is painted on.
        for (int y = 0; y < height; y += tileSize) {
            damage.add({0, y, width, std::min(height, y + tileSize)}, canvas);
        }
        layers = LeafWalk(scale, width, height, texts).layerBoxes(list);
    } else {
        LeafWalk walk(scale, width, height, texts);
        scroll = findScrollMove(walk, last_, list);
        const auto oldLeaves = walk.leaves(last_, scroll.before ? &*scroll.before : nullptr, true);
        const auto newLeaves = walk.leaves(list, scroll.now ? &*scroll.now : nullptr, false);
        damageChangedLeaves(oldLeaves, newLeaves, scroll, canvas, damage);
        if (scroll.now) {
            damageAroundMovedScroll(scroll, canvas, damage);
        }
        for (const auto& leaf : newLeaves) {
            if (leaf.layer) {
                layers.push_back(leaf.box);
            }
        }
    }
    last_ = list;
    painted_ = true;
    if (!whole) {
        texts.settle();
    }

    std::vector<PixelBox> boxes = whole ? damage.boxes() : damage.merged();
    if (!boxes.empty()) {
        growOverLayers(boxes, layers, canvas);
    }
    std::vector<bool> fresh(tiles_.size(), false);
    const auto renew = [&](std::size_t index, bool keep) { renewTile(index, keep, fresh); };
    if (scroll.now) {
        moveViewportPixels(tiles_, scroll, renew);
    }
    const std::uint64_t painted = paintBoxes(list, boxes, scale, background, scratch_, tiles_, renew);
    trimScratch(scratch_, boxes, width, height, whole);
    return painted;
}

Bitmap RetainedCanvas::composed() const
{
    Bitmap out(width_, height_);
    for (const auto& tile : tiles_) {
        if (tile.bitmap.impl()) {
            copyPixels(tile.bitmap, tile.x, tile.y, out, 0, 0,
                {tile.x, tile.y, tile.x + tile.width, tile.y + tile.height}, 0, 0);
        }
    }
    cairo_surface_flush(surfaceOf(out));
    return out;
}

} // namespace platform::ui
