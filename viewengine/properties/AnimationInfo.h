#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Animation.h"
#include "viewengine/properties/PointInfo.h"

namespace vitrane::ui {

// How view data describes an animation: its timing curve, duration and delay, spring parameters,
// and the starting state of an animation that brings a view in when it first appears. A duration
// or delay of exactly -1 means not set; 0 is a real value.
struct AnimationInfo {
    // The timing curve. Cases named after a keyword carry a trailing underscore.
    enum class AnimationType { none, inherited, default_, easeIn, easeInOut, easeOut, linear, spring };
    friend constexpr auto rawValues(AnimationType)
    {
        using T = AnimationType;
        return foundation::rawValueTable<T>(
            {{T::none, "none"}, {T::inherited, "inherited"}, {T::default_, "default"}, {T::easeIn, "easeIn"},
                {T::easeInOut, "easeInOut"}, {T::easeOut, "easeOut"}, {T::linear, "linear"}, {T::spring, "spring"}});
    }

    // What starts the on-appear animation. The raw values are display words.
    enum class AnimateOnAppearType { viewLoad, scrollFromBottom };
    friend constexpr auto rawValues(AnimateOnAppearType)
    {
        return foundation::rawValueTable<AnimateOnAppearType>({{AnimateOnAppearType::viewLoad, "View Load"},
            {AnimateOnAppearType::scrollFromBottom, "Scroll From Bottom"}});
    }

    AnimationType animationType = AnimationType::inherited;
    double duration = -1;
    double delay = -1;
    double scrollFromBottomThreshold = 40;
    double scrollFromBottomDistance = 40;
    bool scrollFromBottomIsInteractive = false;
    bool disableForAccessibility = false;
    double response = 0.55;
    double dampingFraction = 0.825;
    double blendDuration = 0;
    bool animateOnAppear = false;
    AnimateOnAppearType animateOnAppearType = AnimateOnAppearType::viewLoad;
    // The starting state of the on-appear animation.
    PointInfo offset{0, 20};
    double opacity = 0.5;
    double scale = 1.0;
    bool onlyAnimateOnce = true;

    // The animation described, computed on every call: none for none and inherited (the caller
    // decides); the runtime's standard animation for default (duration and delay ignored); the
    // named curve, with the duration when set; a spring from response, damping fraction and
    // blend duration. Curves and springs start after the delay when it is set.
    std::optional<platform::ui::Animation> animation() const;

    bool operator==(const AnimationInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full.
    static const foundation::coding::RecordCoding<AnimationInfo>& coding();
};

std::string_view displayName(AnimationInfo::AnimationType type);
// Whether the builder offers a duration for the type (the four curves).
bool takesDuration(AnimationInfo::AnimationType type);
// Whether the type has timing parameters at all (the four curves and the spring).
bool hasTimingParameters(AnimationInfo::AnimationType type);

} // namespace vitrane::ui
