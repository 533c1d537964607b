#include "viewengine/properties/AnimationInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

using platform::ui::Animation;
using Type = AnimationInfo::AnimationType;

std::string_view displayName(Type type)
{
    static constexpr std::string_view names[]
        = {"", "Inherited", "Default", "Ease In", "Ease In / Ease Out", "Ease Out", "Linear", "Spring"};
    return displayNameIn(names, type);
}

bool takesDuration(Type type)
{
    return type == Type::easeIn || type == Type::easeInOut || type == Type::easeOut || type == Type::linear;
}

bool hasTimingParameters(Type type)
{
    return takesDuration(type) || type == Type::spring;
}

std::optional<Animation> AnimationInfo::animation() const
{
    const auto curveDuration = duration == -1 ? std::nullopt : std::optional<double>(duration);
    Animation animation = Animation::standard();
    switch (animationType) {
    case Type::none:
    case Type::inherited:
        return std::nullopt;
    case Type::default_:
        return Animation::standard();
    case Type::easeIn:
        animation = Animation::easeIn(curveDuration);
        break;
    case Type::easeInOut:
        animation = Animation::easeInOut(curveDuration);
        break;
    case Type::easeOut:
        animation = Animation::easeOut(curveDuration);
        break;
    case Type::linear:
        animation = Animation::linear(curveDuration);
        break;
    case Type::spring:
        animation = Animation::spring({response, dampingFraction, blendDuration});
        break;
    }
    return delay == -1 ? animation : animation.delayed(delay);
}

std::size_t AnimationInfo::hashValue() const
{
    return hashOf(animationType, duration, delay, scrollFromBottomThreshold, scrollFromBottomDistance,
        scrollFromBottomIsInteractive, disableForAccessibility, response, dampingFraction, blendDuration,
        animateOnAppear, animateOnAppearType, offset, opacity, scale, onlyAnimateOnce);
}

const foundation::coding::RecordCoding<AnimationInfo>& AnimationInfo::coding()
{
    using namespace foundation::coding;
    using A = AnimationInfo;
    static const RecordCoding<A> table(lenient("animationType", &A::animationType), lenient("duration", &A::duration),
        lenient("delay", &A::delay), lenient("scrollFromBottomThreshold", &A::scrollFromBottomThreshold),
        lenient("scrollFromBottomDistance", &A::scrollFromBottomDistance),
        lenient("scrollFromBottomIsInteractive", &A::scrollFromBottomIsInteractive),
        lenient("disableForAccessibility", &A::disableForAccessibility), lenient("response", &A::response),
        lenient("dampingFraction", &A::dampingFraction), lenient("blendDuration", &A::blendDuration),
        lenient("animateOnAppear", &A::animateOnAppear), lenient("animateOnAppearType", &A::animateOnAppearType),
        lenient("offset", &A::offset), lenient("opacity", &A::opacity), lenient("scale", &A::scale),
        lenient("onlyAnimateOnce", &A::onlyAnimateOnce));
    return table;
}

} // namespace vitrane::ui
