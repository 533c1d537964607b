#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {

// Which size rule a frame follows.
enum class FrameMode {
    fixed, // width and height; a negative value gives no size on that axis
    relative, // fractions of the device window; a factor not greater than 0 gives none
    relativeToParent, // that many of 100 equal parts of the parent container
    flexible, // no fixed size: the node's flexible frame sizes the view
};

constexpr auto rawValues(FrameMode)
{
    return foundation::rawValueTable<FrameMode>({{FrameMode::fixed, "fixed"}, {FrameMode::relative, "relative"},
        {FrameMode::relativeToParent, "relativeToParent"}, {FrameMode::flexible, "flexible"}});
}

std::string_view displayName(FrameMode mode);

// Frame settings that override some of a node's own: as the node's frame for one device
// orientation, or as the frame of a state change. Unset fields leave the node's values.
struct FrameProperty {
    FrameMode frameMode = FrameMode::fixed;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> relativeWidth;
    std::optional<double> relativeHeight;
    // Carried and coded only: the relative-to-parent rule always takes the node's own fractions.
    std::optional<double> relativeWidthToParent;
    std::optional<double> relativeHeightToParent;
    // Replace the node's infiniteWidth and infiniteHeight flags.
    std::optional<bool> infiniteWidth;
    std::optional<bool> infiniteHeight;

    bool operator==(const FrameProperty&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; "frameMode" always written, the rest only when set.
    static const foundation::coding::RecordCoding<FrameProperty>& coding();
};

// The fixed length of a node's frame along one axis, or none.
//
// `node` holds the node's own frame mode and sizes (-1 or unset: none). The mode is the
// orientation variation's when there is one, else the node's. For fixed and relative frames each
// size input is the state frame's where set, else the variation's where set, else the node's;
// a fixed size must not be negative, and a relative factor must be greater than 0 and is
// multiplied by the window's length. A relative-to-parent frame takes the node's own fraction
// times 100 (the parts of its container it spans): none unless greater than 0, and none when
// the product is not a finite number a part count can hold. Flexible frames have none.
std::optional<double> effectiveFrameLength(platform::ui::Axis axis, const FrameProperty& node,
    const FrameProperty* orientationVariation, const FrameProperty* stateFrame, double windowLength);

} // namespace vitrane::ui
