#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

// How a view looks part of the way through a transition: faded, scaled about an anchor of its
// frame and moved.
struct TransitionEffect {
    double opacity = 1;
    double scaleX = 1;
    double scaleY = 1;
    UnitPoint anchor = UnitPoint::center();
    Point translation;

    bool isIdentity() const { return opacity == 1 && scaleX == 1 && scaleY == 1 && translation == Point{}; }
};

// How a view enters the screen when it is inserted and leaves it when it is removed: a value
// that the runtime animates later. The simple kinds may be paired (one for insertion, one for
// removal) or combined (both take effect together), and any transition may carry its own
// animation.
class Transition {
public:
    enum class Kind : std::uint8_t {
        identity, // no visual change
        move, // in from and out to an edge
        offset, // moved by a distance
        opacity, // fades
        scale, // grows from and shrinks to a factor about an anchor
        slide, // in from the leading edge, out to the trailing edge
        asymmetric, // one transition for insertion, another for removal
        combined, // two transitions at once
    };

    Transition() = default;

    static Transition identity() { return Transition(Kind::identity); }
    static Transition move(Edge edge);
    static Transition offset(double x, double y);
    static Transition opacity() { return Transition(Kind::opacity); }
    static Transition scale(double factor, UnitPoint anchor = UnitPoint::center());
    static Transition slide() { return Transition(Kind::slide); }
    static Transition asymmetric(Transition insertion, Transition removal);

    // This transition and the other taking effect together.
    Transition combined(Transition other) const;
    // The same transition run with its own animation whatever animation surrounds the change;
    // an empty animation runs it without any, even inside an animated change.
    Transition animation(std::optional<Animation> animation) const;

    Kind kind() const { return kind_; }
    // The edge of a move.
    Edge edge() const { return edge_; }
    // The distance of an offset.
    Point offsetAmount() const { return offset_; }
    // The factor and anchor of a scale.
    double scaleFactor() const { return scale_; }
    UnitPoint anchor() const { return anchor_; }
    // The insertion and removal halves of an asymmetric transition, the first and second
    // transition of a combined one; null for the simple kinds.
    const Transition* first() const;
    const Transition* second() const;
    // Absent: the transition follows the animation around the change. Present: its own
    // animation, or none at all when the inner value is empty.
    const std::optional<std::optional<Animation>>& attachedAnimation() const { return animation_; }

    // The look of a view of `size` that is `amount` of the way out (0: in place, 1: all the way
    // out) as it is inserted (or removed). Moves and slides go as far as the view is long.
    TransitionEffect effect(bool insertion, double amount, Size size, bool rightToLeft) const;
    // Whether inserting (or removing) with this transition shows nothing happening.
    bool changesNothing(bool insertion) const;
    // The animation attached to the transition, or to the half of it used for an insertion
    // (or removal) when the whole carries none.
    std::optional<std::optional<Animation>> attachedAnimation(bool insertion) const;

    friend bool operator==(const Transition& a, const Transition& b);
    // "move(edge: leading)", "scale(0.5, anchor: center).animation(easeIn(0.3))",
    // "asymmetric(insertion: slide, removal: opacity)", "slide.combined(with: opacity)".
    std::string description() const;

private:
    struct Parts;

    explicit Transition(Kind kind)
        : kind_(kind)
    {
    }

    Kind kind_ = Kind::identity;
    Edge edge_ = Edge::bottom;
    Point offset_;
    double scale_ = 1;
    UnitPoint anchor_ = UnitPoint::center();
    // Shared and never changed once made, so copies stay cheap.
    std::shared_ptr<const Parts> parts_;
    std::optional<std::optional<Animation>> animation_;
};

std::string toString(Edge edge);

} // namespace platform::ui
