#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/AnimationInfo.h"

namespace vitrane::ui {

// How the children of a container come on screen one after another: each starts shifted down
// and faded and is released in reading order, with a pause between two children.
struct CascadeAnimationInfo {
    bool isEnabled = false;
    bool disableForScreenReader = true;
    // A released child that moves back out of the trigger zone cascades again.
    bool shouldReplay = false;
    double startingYOffset = 20;
    double startingOpacity = 0;
    // The pause between two children, in seconds.
    double delay = 0;
    // A child is queued once the bottom of its global frame lies below this y value.
    double bottomThreshold = 0;
    double topThreshold = 0;
    AnimationInfo animationInfo;

    bool operator==(const CascadeAnimationInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full.
    static const foundation::coding::RecordCoding<CascadeAnimationInfo>& coding();
};

} // namespace vitrane::ui
