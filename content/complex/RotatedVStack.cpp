#include "content/complex/RotatedVStack.h"

#include <utility>

#include "content/complex/CarouselContentViewModifier.h"
#include "platform/ui/description/Containers.h"

namespace vitrane::core {

using platform::ui::View;

RotatedVStack::RotatedVStack(double spacing, std::function<View()> content)
    : spacing_(spacing)
    , content_(std::move(content))
{
}

View RotatedVStack::body(platform::ui::BodyContext&) const
{
    return platform::ui::GeometryReader(
        [spacing = spacing_, content = content_](const platform::ui::GeometryProxy& proxy) {
            // Shifted left by the height and turned about the unshifted top-left corner, a point
            // (x, y) of the stack lands at (y, H - x).
            View stack = platform::ui::VStack(platform::ui::HorizontalAlignment::center, spacing, {content()})
                             .frame(std::nullopt, std::nullopt, platform::ui::Alignment::topLeading())
                             .offset(-proxy.size.height, 0);
            return RotateTransitionModifier{-90, platform::ui::UnitPoint::topLeading()}.body(stack);
        });
}

} // namespace vitrane::core
