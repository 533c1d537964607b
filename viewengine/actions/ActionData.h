#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "viewengine/actions/FrameProperty.h"
#include "viewengine/actions/OffsetProperty.h"
#include "viewengine/actions/PaddingProperty.h"

namespace vitrane::ui {

// The overrides of a node's own properties that a state record carries: an unset field leaves
// the node's value alone, a set one replaces it.
struct ActionData {
    // Which property a record is about, for the builder's display. Three raw values differ from
    // the key of their field: "scale", "disableEvent" and "enableEvent".
    enum class Property {
        padding,
        cornerRadius,
        frame,
        isVisible,
        isModalPresented,
        scrollDirection,
        offset,
        ignoreSafeArea,
        scale,
        opacity,
        zIndex,
        playVideo,
        disableEvent,
        enableEvent,
        isVisibleToAccessibility,
        isInteractable,
        none,
    };
    friend constexpr auto rawValues(Property)
    {
        using P = Property;
        return foundation::rawValueTable<P>({{P::padding, "padding"}, {P::cornerRadius, "cornerRadius"},
            {P::frame, "frame"}, {P::isVisible, "isVisible"}, {P::isModalPresented, "isModalPresented"},
            {P::scrollDirection, "scrollDirection"}, {P::offset, "offset"}, {P::ignoreSafeArea, "ignoreSafeArea"},
            {P::scale, "scale"}, {P::opacity, "opacity"}, {P::zIndex, "zIndex"}, {P::playVideo, "playVideo"},
            {P::disableEvent, "disableEvent"}, {P::enableEvent, "enableEvent"},
            {P::isVisibleToAccessibility, "isVisibleToAccessibility"}, {P::isInteractable, "isInteractable"},
            {P::none, "none"}});
    }

    Property propertyType = Property::none;
    PaddingProperty padding;
    std::optional<double> cornerRadius;
    FrameProperty frame;
    std::optional<bool> isVisible;
    std::optional<bool> isModalPresented;
    // "horizontal", "vertical" or "both".
    std::optional<std::string> scrollDirection;
    OffsetProperty offset;
    std::optional<bool> ignoreSafeArea;
    std::optional<double> scaleEffectValue;
    std::optional<double> opacity;
    std::optional<double> zIndex;
    // Starts (true) or stops (false) the video of a video view.
    std::optional<bool> playVideo;
    // Analytics event names to block and to unblock.
    std::optional<std::string> eventToDisable;
    std::optional<std::string> eventToEnable;
    std::optional<bool> isVisibleToAccessibility;
    std::optional<bool> isInteractable;

    // The text that shows this record's value of the property: numbers in their shortest exact
    // form with ".0" on whole numbers, unset numbers as 0, optional flags as "Yes", "No" or "none".
    std::string valueDescription(Property property) const;

    bool operator==(const ActionData&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; the type and the three nested records always written, the rest when set.
    static const foundation::coding::RecordCoding<ActionData>& coding();
};

std::string_view displayName(ActionData::Property property);

} // namespace vitrane::ui
