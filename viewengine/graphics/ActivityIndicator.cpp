#include "viewengine/graphics/ActivityIndicator.h"

#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

platform::ui::View ActivityIndicator::body(platform::ui::BodyContext& context) const
{
    const auto settings = observe(context);
    const platform::ui::Binding<bool> isAnimating([node = data_] { return node->isAnimating(); },
        [node = data_](bool animating) { node->setIsAnimating(animating); }, platform::ui::observing(*data_));
    return withCommonBehaviour(platform::ui::ProgressView(isAnimating), settings);
}

} // namespace vitrane::ui
