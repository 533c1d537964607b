#include "content/timers/Arc.h"

namespace vitrane::core {

namespace {

platform::ui::Angle fromTwelveOClock(platform::ui::Angle angle)
{
    return platform::ui::Angle::fromDegrees(angle.degrees() - 90);
}

} // namespace

platform::ui::Path Arc::path(const platform::ui::Rect& rect) const
{
    return shape().path(rect);
}

Arc Arc::inset(double amount) const
{
    Arc copy = *this;
    copy.insetAmount += amount;
    return copy;
}

platform::ui::Shape Arc::shape() const
{
    return platform::ui::Shape::arc(fromTwelveOClock(startAngle), fromTwelveOClock(endAngle), clockwise, insetAmount);
}

} // namespace vitrane::core
