#include "viewengine/containers/RepeatingView.h"

#include "platform/ui/description/Containers.h"
#include "viewengine/containers/CollectionView.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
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
    // gives to the enclosing container only when nothing wraps the group itself. So the node's common
    // behaviour and the enclosing container's cascade go on each entry, the cascade outermost.
    const auto containerCascade = enclosingContainerCascade(context, *data_);
    return platform::ui::Group(entries->content([&](platform::ui::View entry) {
        entry = applyCommonViewBehaviour(entry, data_, contentProvider_, settings);
        return containerCascade ? containerCascade->body(entry) : entry;
    }));
}

} // namespace vitrane::ui
