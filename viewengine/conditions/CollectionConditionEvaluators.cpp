#include "viewengine/conditions/ConditionEvaluators.h"
#include "viewengine/conditions/ConditionValues.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProvider.h"

// The conditions on a collection and on the item a provider serves: the collection's count, the
// item's identifier, its position, first and last.

namespace vitrane::ui {

namespace {

struct ItemPosition {
    std::size_t index;
    std::size_t count;
};

// Where the served item stands among all items; nothing when the provider does not say.
std::optional<ItemPosition> servedItemPosition(const ContentProvider& contentProvider)
{
    const auto configuration = contentProvider.contentConfiguration();
    const auto index = configuration.currentItemIndex();
    if (!index)
        return std::nullopt;
    return ItemPosition{*index, *configuration.itemCount()};
}

} // namespace

// ---- collection count

CollectionCountConditionEvaluator::CollectionCountConditionEvaluator()
    : ConditionEvaluator("Collection Count", orderingComparators)
{
}

std::string CollectionCountConditionEvaluator::expression(std::string_view value, ConditionComparator comparator) const
{
    const auto parts = splitConditionValue(value);
    const bool pair = parts.size() == 2;
    auto text = nameAndSymbol(comparator);
    text += ' ';
    text += pair ? parts[0] : std::string_view();
    text += " for ";
    text += pair ? parts[1] : std::string_view();
    return text;
}

std::optional<ConditionEvaluationError> CollectionCountConditionEvaluator::validationError(
    std::string_view value, ConditionComparator comparator) const
{
    if (auto error = comparatorError(comparator))
        return error;
    if (value.empty())
        return ConditionEvaluationError::invalidArgumentsToEvaluator("Value is empty");
    const auto parts = splitConditionValue(value);
    if (parts.size() != 2)
        return ConditionEvaluationError::invalidArgumentsToEvaluator("Invalid value " + std::string(value)
            + " passed to Condition with comparator " + std::string(caseName(comparator))
            + ". Expected value is count and identifier of a collection joined by `|`");
    if (!conditionInteger(parts[0]))
        return ConditionEvaluationError::invalidArgumentsToEvaluator(
            "Invalid type " + std::string(parts[0]) + " passed to count value. Expected type is a Integer");
    if (parts[1].empty())
        return ConditionEvaluationError::invalidArgumentsToEvaluator("Value is empty");
    return std::nullopt;
}

bool CollectionCountConditionEvaluator::decide(
    std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const
{
    const auto parts = splitConditionValue(value);
    const auto count = conditionInteger(parts[0]);
    if (!count)
        return false;
    const auto items = contentProvider.collectionItemIdentifiers(parts[1], ViewData::defaultNode());
    return compare(comparator, static_cast<std::int64_t>(items.size()), *count);
}

// ---- item identifier and position

CollectionItemIdentifierConditionEvaluator::CollectionItemIdentifierConditionEvaluator()
    : StandardConditionEvaluator("Collection Identifier", equalityComparators,
        [](std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) {
            return equalityHolds(comparator, conditionTextsEqual(contentProvider.collectionItemIdentifier(), value));
        })
{
}

IndexConditionEvaluator::IndexConditionEvaluator()
    : StandardConditionEvaluator("Collection Index", orderingComparators,
        [](std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) {
            const auto position = servedItemPosition(contentProvider);
            const auto number = conditionInteger(value);
            return position && number && compare(comparator, static_cast<std::int64_t>(position->index), *number);
        })
{
}

IsFirstItemConditionEvaluator::IsFirstItemConditionEvaluator()
    : UnaryConditionEvaluator("Is First Item", [](const ContentProvider& contentProvider) {
        const auto position = servedItemPosition(contentProvider);
        return position && position->index == 0;
    })
{
}

IsLastItemConditionEvaluator::IsLastItemConditionEvaluator()
    : UnaryConditionEvaluator("Is Last Item", [](const ContentProvider& contentProvider) {
        const auto position = servedItemPosition(contentProvider);
        return position && position->index + 1 == position->count;
    })
{
}

} // namespace vitrane::ui
