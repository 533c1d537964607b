#include "viewengine/containers/ConditionalView.h"

#include "platform/ui/description/View.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ConditionalViewConfiguration.h"

namespace vitrane::ui {

std::shared_ptr<ViewData> ConditionalView::selectedViewData(
    const ViewData& node, const ContentProvider& contentProvider)
{
    const auto& configuration = node.conditionalViewConfiguration();
    for (const auto* branch : configuration.allConditionsData()) {
        if (!branch->condition || !branch->condition->evaluate(contentProvider))
            continue;
        // The first branch that holds decides, also when it has nothing to show.
        if (branch->viewData)
            return branch->viewData;
        break;
    }
    return std::make_shared<ViewData>();
}

platform::ui::View ConditionalView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    context.dependOn(*settings);
    auto chosen = compositeView(selectedViewData(*data_, *contentProvider_), contentProvider_);
    return applyCommonViewBehaviour(chosen, data_, contentProvider_, settings);
}

} // namespace vitrane::ui
