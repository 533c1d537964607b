#include "viewengine/modifiers/QVModifier.h"

#include "viewengine/actions/StateProperty.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

static_assert(ViewDataAccessor<QVModifier>);

std::shared_ptr<StateProperty> QVModifierWithSettings::stateProperty() const
{
    if (!settings_)
        return nullptr;
    const ViewData& node = data();
    return statePropertyEntry(node.statePropertyKey(), node.viewTags(), settings_->stateProperties);
}

platform::ui::View applyModifiers(platform::ui::View content, const QVModifiers& modifiers)
{
    for (const auto& modifier : modifiers) {
        if (modifier && modifier->isApplicable())
            content = modifier->body(content);
    }
    return content;
}

} // namespace vitrane::ui
