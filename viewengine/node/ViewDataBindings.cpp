#include "viewengine/node/ViewDataBindings.h"

#include "viewengine/conditions/Condition.h"
#include "viewengine/conditions/ConditionExpression.h"
#include "viewengine/conditions/ContentConditionValue.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/BackgroundImageInfo.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/ConditionalViewConfiguration.h"
#include "viewengine/properties/FallbackBindingProvider.h"

namespace vitrane::ui {

namespace {

// The content identifiers that the content conditions of a condition value test.
void addContentConditionIdentifiers(const ConditionExpression& expression, std::set<std::string>& identifiers)
{
    forEachCondition(expression, [&](const Condition& condition) {
        if (condition.type == ConditionType::content)
            identifiers.insert(Condition::valueComponents(condition.value, condition.comparator).contentIdentifier);
    });
}

} // namespace

std::set<std::string> bindingIdentifiers(const ViewData& node)
{
    std::set<std::string> identifiers{node.content()};
    for (const auto& [token, value] : node.tokens())
        identifiers.insert(value);
    identifiers.insert(node.placeholderImageBinding());
    identifiers.insert(node.dataBindingIdentifier());
    for (const auto* color :
        {&node.color(), &node.textColor(), &node.strikethroughColor(), &node.underlineColor(), &node.stroke(),
            &node.toggleHeadColor(), &node.toggleTintColor(), &node.activityIndicatorColor(), &node.tintColor()})
        identifiers.insert(color->bindingIdentifier);
    identifiers.insert(node.backgroundImageInfo().imageBinding);
    identifiers.insert(node.showForDataIdentifier());
    for (const auto& binding : node.fallbackBindingProvider().fallbackBindings)
        identifiers.insert(binding.fallbackBinding);
    for (const auto& variation : node.variations())
        addContentConditionIdentifiers(variation.condition, identifiers);
    for (const auto* branch : node.conditionalViewConfiguration().allConditionsData()) {
        if (branch->condition)
            addContentConditionIdentifiers(*branch->condition, identifiers);
    }
    identifiers.erase(std::string());
    return identifiers;
}

std::optional<std::string> fallbackBinding(const ViewData& node, std::string_view defaultBinding)
{
    return node.fallbackBindingProvider().fallbackBinding(defaultBinding);
}

void setFallbackBinding(ViewData& node, std::string fallbackBinding, std::string_view defaultBinding)
{
    node.modifyFallbackBindingProvider([&](FallbackBindingProvider& provider) {
        provider.setFallbackBinding(std::move(fallbackBinding), defaultBinding);
    });
}

void removeFallbackBinding(ViewData& node, std::string_view defaultBinding)
{
    node.modifyFallbackBindingProvider(
        [&](FallbackBindingProvider& provider) { provider.removeFallbackBinding(defaultBinding); });
}

void changeDefaultBinding(ViewData& node, std::string_view from, std::string to)
{
    node.modifyFallbackBindingProvider(
        [&](FallbackBindingProvider& provider) { provider.changeDefaultBinding(from, std::move(to)); });
}

} // namespace vitrane::ui
