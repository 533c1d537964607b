#include "viewengine/modifiers/TransitionModifiers.h"

#include <any>
#include <string>

#include "platform/ui/description/Modifier.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/TransitionInfo.h"

namespace vitrane::ui {

using platform::ui::View;

std::optional<platform::ui::Transition> TransitionModifier::transition() const
{
    return combinedTransition(resolvedValue(&ViewData::transitions));
}

View TransitionModifier::body(const View& content) const
{
    const auto resolved = transition();
    return resolved ? content.transition(*resolved) : content;
}

bool ViewIdModifier::isApplicable() const
{
    return setsValue(&ViewData::viewId);
}

View ViewIdModifier::body(const View& content) const
{
    std::string id = resolvedValue(&ViewData::viewId);
    return id.empty() ? content : content.id(platform::ui::ViewId(std::move(id)));
}

bool NamespaceModifier::isApplicable() const
{
    return !resolvedValue(&ViewData::namespaceID).empty();
}

View NamespaceModifier::body(const View& content) const
{
    if (!settings())
        return content;
    const auto* ns = std::any_cast<platform::ui::Namespace>(&settings()->namespaceValue());
    std::string id = resolvedValue(&ViewData::namespaceID);
    if (!ns || id.empty())
        return content;
    // The runtime cannot match a view on nothing of its geometry; an empty set leaves it unmatched.
    const auto properties = resolvedValue(&matchedGeometryEffectProperties);
    if (!properties)
        return content;
    return content.matchedGeometryEffect(
        platform::ui::ViewId(std::move(id)), *ns, *properties, platform::ui::UnitPoint::center(), true);
}

} // namespace vitrane::ui
