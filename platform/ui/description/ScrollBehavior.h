#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

// Settings that the scroll views inside a view pick up from the environment: how they bounce at
// their ends, when they show their indicators, whether they clip their content, where a drag
// lets them come to rest, and which container's children are the resting places.
namespace platform::ui {

enum class ScrollBounceBehavior : std::uint8_t { automatic, always, basedOnSize };
std::string toString(ScrollBounceBehavior behavior);

// Per axis. A drag past an edge pulls the content on elastically and it springs back when let go:
// along an axis where the content is longer than the view (automatic, basedOnSize) or along any
// axis the view scrolls (always). Where it does not bounce the content stops at its edges.
struct VerticalScrollBounceKey {
    using Value = ScrollBounceBehavior;
    static constexpr const char* name = "verticalScrollBounceBehavior";
    static Value defaultValue() { return ScrollBounceBehavior::automatic; }
};
struct HorizontalScrollBounceKey {
    using Value = ScrollBounceBehavior;
    static constexpr const char* name = "horizontalScrollBounceBehavior";
    static Value defaultValue() { return ScrollBounceBehavior::automatic; }
};

// With clipping off a scroll view draws its content beyond its bounds.
struct ScrollClipDisabledKey {
    using Value = bool;
    static constexpr const char* name = "scrollClipDisabled";
    static Value defaultValue() { return false; }
};

// Where a scroll view settles when a drag ends: anywhere (none), on a whole page of its visible
// size, or on the leading edge of a child of its target layout.
struct ScrollTargetBehavior {
    enum class Kind : std::uint8_t { none, paging, viewAligned };
    // How far one drag may move a view-aligned scroll view: as the platform decides (one page of
    // targets on a compact screen), always one target, or freely.
    enum class LimitBehavior : std::uint8_t { automatic, always, never };

    Kind kind = Kind::none;
    LimitBehavior limit = LimitBehavior::automatic;

    static ScrollTargetBehavior paging() { return {Kind::paging}; }
    static ScrollTargetBehavior viewAligned(LimitBehavior limit = LimitBehavior::automatic)
    {
        return {Kind::viewAligned, limit};
    }

    friend bool operator==(const ScrollTargetBehavior&, const ScrollTargetBehavior&) = default;
    std::string description() const;
};

struct ScrollTargetBehaviorKey {
    using Value = ScrollTargetBehavior;
    static constexpr const char* name = "scrollTargetBehavior";
    static Value defaultValue() { return {}; }
};

// Set on a container: its children are the targets of a view-aligned scroll view around it.
struct ScrollTargetLayoutKey {
    using Value = bool;
    static constexpr const char* name = "scrollTargetLayout";
    static Value defaultValue() { return false; }
};

// When a scroll view shows its indicators (thin bars along the edges whose content is longer
// than the view): while it scrolls and briefly after, fading out (automatic), always (visible)
// or never (hidden). A scroll view made without indicators shows none whatever this says.
enum class ScrollIndicatorVisibility : std::uint8_t { automatic, visible, hidden };
std::string toString(ScrollIndicatorVisibility visibility);

struct ScrollIndicatorVisibilityKey {
    using Value = ScrollIndicatorVisibility;
    static constexpr const char* name = "scrollIndicators";
    static Value defaultValue() { return ScrollIndicatorVisibility::automatic; }
};

// Room a scroll view keeps around its content (the content starts inset and scrolls to its inset
// end) and around its indicators (their bars run inside these margins).
struct ScrollContentMarginsKey {
    using Value = EdgeInsets;
    static constexpr const char* name = "scrollContentMargins";
    static Value defaultValue() { return {}; }
};
struct ScrollIndicatorMarginsKey {
    using Value = EdgeInsets;
    static constexpr const char* name = "scrollIndicatorMargins";
    static Value defaultValue() { return {}; }
};
// What content margins apply to: both (automatic), the scrolled content or the indicators.
enum class ContentMarginPlacement : std::uint8_t { automatic, scrollContent, scrollIndicators };

// The settings as operations on a view; each holds for the scroll views inside `view`.
View scrollBounceBehavior(const View& view, ScrollBounceBehavior behavior, AxisSet axes = AxisSet::both());
View scrollIndicators(const View& view, ScrollIndicatorVisibility visibility);
View scrollClipDisabled(const View& view, bool disabled = true);
View contentMargins(
    const View& view, EdgeInsets insets, ContentMarginPlacement placement = ContentMarginPlacement::automatic);
View scrollTargetBehavior(const View& view, ScrollTargetBehavior behavior);
// Marks the container `view` as the layout whose children are scroll targets.
View scrollTargetLayout(const View& view, bool isEnabled = true);

} // namespace platform::ui
