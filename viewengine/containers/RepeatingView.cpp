#include "viewengine/containers/RepeatingView.h"

#include "platform/ui/description/Containers.h"
#include "viewengine/containers/CollectionView.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/CollectionViewConfiguration.h"

namespace vitrane::ui {

platform::ui::View RepeatingView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    const auto configuration = resolvedValue(*data_, &ViewData::repeatingViewConfiguration, *contentProvider_);
    const auto entries = std::make_shared<const CollectionEntries>(data_, contentProvider_, cascadeAnimationController_,
        templateCache(context, data_), configuration.useUniqueTemplates, false);
    // What a group's modifiers do, done on each entry: the layout joins a group that a view's body
    // gives to the enclosing container only when nothing wraps the group itself.
    return platform::ui::Group(entries->content(
        [&](platform::ui::View entry) { return applyCommonViewBehaviour(entry, data_, contentProvider_, settings); }));
}

} // namespace vitrane::ui
