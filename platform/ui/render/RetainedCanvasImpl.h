#pragma once

// The digests the retained canvas compares two drawings by, command by command (what each draws,
// a laid-out text by what it shows). Private to RetainedCanvas.cpp and RetainedCanvasDigests.cpp.

#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "platform/ui/render/DisplayList.h"

namespace platform::ui {

class TextLayout;

// A 64-bit running hash of what a command draws.
class Digest {
public:
    void word(std::uint64_t v)
    {
        state_ ^= v + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2);
        state_ *= 0xff51afd7ed558ccdULL;
        state_ ^= state_ >> 33;
    }
    void number(double v) { word(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); }
    // A coordinate, moved by the scroll offset it is measured against. Rounded finely, so that
    // the same place reached by another sum of the same offsets gives the same digest.
    void place(double v, double shift)
    {
        const double moved = (v + shift) * 65536;
        word(std::isfinite(moved) && std::abs(moved) < 9e18 ? static_cast<std::uint64_t>(std::llround(moved))
                                                            : std::bit_cast<std::uint64_t>(v));
    }
    void point(Point p, Point shift)
    {
        place(p.x, shift.x);
        place(p.y, shift.y);
    }
    void rect(const Rect& r, Point shift)
    {
        point(r.origin, shift);
        number(r.size.width);
        number(r.size.height);
    }
    void path(const Path& path, Point shift)
    {
        for (const auto& e : path.elements()) {
            word(static_cast<std::uint64_t>(e.verb));
            const int points = e.verb == Path::Verb::cubic ? 3 : e.verb == Path::Verb::close ? 0 : 1;
            for (int i = 0; i < points; ++i) {
                point(e.points[i], shift);
            }
        }
    }
    void color(const Color& c)
    {
        number(c.r);
        number(c.g);
        number(c.b);
        number(c.a);
    }
    void gradient(const Gradient& g)
    {
        for (const auto& stop : g.stops) {
            color(stop.color);
            number(stop.location);
        }
    }
    void paint(const Paint& paint)
    {
        word(paint.index());
        if (const auto* c = std::get_if<Color>(&paint)) {
            color(*c);
        } else if (const auto* l = std::get_if<LinearGradient>(&paint)) {
            gradient(l->gradient);
            number(l->startPoint.x);
            number(l->startPoint.y);
            number(l->endPoint.x);
            number(l->endPoint.y);
        } else if (const auto* r = std::get_if<RadialGradient>(&paint)) {
            gradient(r->gradient);
            number(r->center.x);
            number(r->center.y);
            number(r->startRadius);
            number(r->endRadius);
        } else if (const auto* a = std::get_if<AngularGradient>(&paint)) {
            gradient(a->gradient);
            number(a->center.x);
            number(a->center.y);
            number(a->startAngle.radians);
            number(a->endAngle.radians);
        }
    }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0x84222325cbf29ce4ULL;
};

// What a laid-out text shows, whichever layout object holds it: a text laid out again the same
// way matches. Worked out once per layout object while the drawing holds it.
class TextDigests {
public:
    // `drawn`: of the list drawn last (kept alive by it), else of the one being drawn.
    std::uint64_t of(const TextLayout* layout, bool drawn)
    {
        if (!layout) {
            return 0;
        }
        if (auto found = before_.find(layout); found != before_.end()) {
            if (!drawn) {
                now_.emplace(layout, found->second);
            }
            return found->second;
        }
        if (!drawn) {
            if (auto found = now_.find(layout); found != now_.end()) {
                return found->second;
            }
        }
        const std::uint64_t value = compute(*layout);
        (drawn ? before_ : now_).emplace(layout, value);
        return value;
    }
    // The list being drawn is the one drawn last from now on: only its layouts are remembered,
    // which it keeps alive (a layout remembered is never another at the same address).
    void settle()
    {
        before_ = std::move(now_);
        now_.clear();
    }
    void clear()
    {
        before_.clear();
        now_.clear();
    }

private:
    static std::uint64_t compute(const TextLayout& text);

    std::unordered_map<const TextLayout*, std::uint64_t> before_, now_;
};

// Digests a command as drawn with its coordinates moved by `shift`; a transform takes the shift
// into itself (what it holds is measured in coordinates of its own).
void digestItem(Digest& d, const DisplayList::Item& item, Point shift, TextDigests& texts, bool drawn);

} // namespace platform::ui
