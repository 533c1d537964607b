#include "viewengine/node/ViewDataAccessibility.h"

#include "viewengine/actions/Action.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AccessibilityInfo.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/text/StringOperations.h"

namespace vitrane::ui {

namespace {

std::optional<std::string> boundAccessibilityText(const std::optional<std::string>& binding,
    const std::vector<StringTokenBinding>& tokens, const ViewData& node, const ContentProvider& contentProvider,
    const StateProperties& stateProperties)
{
    if (!binding)
        return std::nullopt;
    return replacingTokenBindings(
        tokens, plainText(contentProvider, *binding, node, stateProperties), node, contentProvider, true);
}

const AccessibilityInfo& accessibilityDescription(const ViewData& node, bool alternateState)
{
    return alternateState ? node.altStateAccessibilityInfo() : node.accessibilityInfo();
}

} // namespace

std::optional<std::string> boundLabel(const AccessibilityInfo& info, const ViewData& node,
    const ContentProvider& contentProvider, const StateProperties& stateProperties)
{
    return boundAccessibilityText(
        info.accessibilityLabel, info.accessibilityLabelTokens, node, contentProvider, stateProperties);
}

std::optional<std::string> boundHint(const AccessibilityInfo& info, const ViewData& node,
    const ContentProvider& contentProvider, const StateProperties& stateProperties)
{
    return boundAccessibilityText(
        info.accessibilityHint, info.accessibilityHintTokens, node, contentProvider, stateProperties);
}

std::optional<std::string> accessibilityLabel(const ViewData& node, bool alternateState,
    const ContentProvider& contentProvider, const StateProperties& stateProperties)
{
    if (node.viewType() == ViewType::image) {
        auto text = contentProvider.accessibilityText(node, alternateState, stateProperties);
        return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
    }
    return boundLabel(accessibilityDescription(node, alternateState), node, contentProvider, stateProperties);
}

std::optional<std::string> accessibilityHint(const ViewData& node, bool alternateState,
    const ContentProvider& contentProvider, const StateProperties& stateProperties)
{
    return boundHint(accessibilityDescription(node, alternateState), node, contentProvider, stateProperties);
}

std::vector<Action> allActions(const ViewData& node)
{
    std::vector<Action> actions;
    for (const auto* list : {&node.actions(), &node.editBeganActions(), &node.editEndedActions(),
             &node.onAppearActions(), &node.onDisappearActions(), &node.onSessionResetActions(), &node.scrollActions()})
        actions.insert(actions.end(), list->begin(), list->end());
    return actions;
}

std::vector<std::string> actionTargetIdentifiers(const ViewData& node)
{
    std::vector<std::string> identifiers;
    for (const auto& action : allActions(node))
        identifiers.push_back(action.identifierType == Action::IdentifierType::viewKey ? action.key : action.viewTag);
    return identifiers;
}

} // namespace vitrane::ui
