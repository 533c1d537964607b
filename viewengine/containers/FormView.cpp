#include "viewengine/containers/FormView.h"

#include <optional>
#include <utility>

#include "platform/ui/controls/List.h"
#include "viewengine/containers/ListView.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

platform::ui::View FormView::content(
    platform::ui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& settings) const
{
    // The form's colour takes the place of the grouped background, which would hide anything behind it.
    std::optional<platform::ui::View> background;
    if (const auto color = resolvedNodeColor(*data_, *contentProvider_))
        background = platform::ui::View(*color);
    platform::ui::View form = platform::ui::Form(childRows(*data_, contentProvider_, std::nullopt), background);
    return applyCommonViewBehaviour(form, data_, contentProvider_, settings);
}

} // namespace vitrane::ui
