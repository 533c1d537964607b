#include "platform/ui/graphics/Animation.h"

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

Animation Animation::spring(Spring spring)
{
    Animation animation(TimingCurve::standard, std::nullopt);
    animation.spring_ = spring;
    return animation;
}

Animation Animation::delayed(double seconds) const
{
    Animation animation = *this;
    animation.delay_ = seconds;
    return animation;
}

std::string Animation::description() const
{
    std::string text;
    if (spring_) {
        text = "spring(" + formatNumber(spring_->response) + ", " + formatNumber(spring_->dampingFraction) + ", "
            + formatNumber(spring_->blendDuration) + ")";
    } else {
        static constexpr const char* names[] = {"standard", "easeIn", "easeOut", "easeInOut", "linear"};
        text = names[static_cast<std::size_t>(curve_)];
        if (duration_)
            text += "(" + formatNumber(*duration_) + ")";
    }
    if (delay_ != 0)
        text += " delay " + formatNumber(delay_);
    return text;
}

} // namespace platform::ui
