#include "viewengine/modifiers/QVModifier.h"

#include "viewengine/actions/StateProperty.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

static_assert(ViewDataAccessor<QVModifier>);

std::shared_ptr<StateProperty> QVModifierWithSettings::stateProperty() const
{
    // Most pages keep no state records: skip making the node's key (asked on every evaluation).
    if (!settings_ || settings_->stateProperties.empty())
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
