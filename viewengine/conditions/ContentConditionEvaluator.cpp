#include "foundation/extensions/Characters.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/conditions/ConditionEvaluators.h"
#include "viewengine/conditions/ConditionValues.h"
#include "viewengine/conditions/ContentConditionValue.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProvider.h"

// The condition on bound content: its text, or whether any is bound.

namespace vitrane::ui {

namespace {

using C = ConditionComparator;

constexpr std::array contentComparators{C::isAvailable, C::isNotAvailable, C::equalTo, C::notEqualTo};

std::string boundText(const ContentProvider& contentProvider, std::string_view identifier)
{
    return contentProvider.text(identifier, ViewData::defaultNode(), StateProperties{});
}

} // namespace

std::string conditionValue(ContentConditionValueType type, std::string_view content, std::string_view identifier)
{
    std::string value(prefix(type));
    value += content;
    value += Condition::valueSeparator;
    value += identifier;
    return value;
}

ContentConditionValueComponents Condition::valueComponents(std::string_view value, ConditionComparator comparator)
{
    ContentConditionValueComponents components;
    const auto parts = splitConditionValue(value);
    if (isAvailabilityComparator(comparator)) {
        components.contentIdentifier = parts.size() == 2 ? parts[1] : value;
        return components;
    }
    if (!isEqualityComparator(comparator) || parts.size() != 2)
        return components;
    components.contentIdentifier = parts[1];
    std::string_view content = parts[0];
    // The first kind whose (non-empty) prefix begins the operand names it; its prefix goes.
    for (const auto type : foundation::allCases<ContentConditionValueType>()) {
        const auto typePrefix = prefix(type);
        if (!typePrefix.empty() && foundation::hasCharacterPrefix(content, typePrefix)) {
            components.type = type;
            content.remove_prefix(typePrefix.size());
            break;
        }
    }
    components.contentValue = content;
    return components;
}

ContentConditionEvaluator::ContentConditionEvaluator()
    : ConditionEvaluator("Content", contentComparators)
{
}

std::string ContentConditionEvaluator::expression(std::string_view value, ConditionComparator comparator) const
{
    const auto components = Condition::valueComponents(value, comparator);
    auto text = nameAndSymbol(comparator);
    if (isEqualityComparator(comparator)) {
        text += ' ';
        text += foundation::lowercased(foundation::rawValue(components.type));
        text += '(';
        text += components.contentValue;
        text += ')';
    }
    text += " for ";
    text += components.contentIdentifier;
    return text;
}

std::optional<ConditionEvaluationError> ContentConditionEvaluator::validationError(
    std::string_view value, ConditionComparator comparator) const
{
    if (auto error = comparatorError(comparator))
        return error;
    if (value.empty())
        return ConditionEvaluationError::invalidArgumentsToEvaluator("Value is empty");
    if (isAvailabilityComparator(comparator))
        return std::nullopt;
    const auto parts = splitConditionValue(value);
    if (parts.size() != 2)
        return ConditionEvaluationError::invalidArgumentsToEvaluator("Invalid value " + std::string(value)
            + " passed to Condition with comparator " + std::string(caseName(comparator))
            + ". Expected value is content value and content identifier joined by `|`");
    if (parts[0].empty() || parts[1].empty())
        return ConditionEvaluationError::invalidArgumentsToEvaluator("Value is empty");
    return std::nullopt;
}

bool ContentConditionEvaluator::decide(
    std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const
{
    const auto components = Condition::valueComponents(value, comparator);
    if (isAvailabilityComparator(comparator)) {
        const bool available = contentProvider.hasContent(components.contentIdentifier, ViewData::defaultNode());
        return comparator == C::isAvailable ? available : !available;
    }
    const auto expected = components.type == ContentConditionValueType::identifier
        ? boundText(contentProvider, components.contentValue)
        : components.contentValue;
    const auto actual = boundText(contentProvider, components.contentIdentifier);
    return equalityHolds(comparator, conditionTextsEqual(actual, expected));
}

} // namespace vitrane::ui
