#include "viewengine/conditions/ConditionEvaluator.h"

#include <algorithm>

#include "viewengine/conditions/ConditionEvaluators.h"

namespace vitrane::ui {

using Outcome = foundation::Result<bool, ConditionEvaluationError>;

Outcome ConditionEvaluator::evaluate(
    std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const
{
    if (auto error = validationError(value, comparator))
        return Outcome::failure(std::move(*error));
    return Outcome::success(decide(value, comparator, contentProvider));
}

std::string invalidComparatorMessage(ConditionComparator comparator)
{
    return "Invalid comparator " + std::string(caseName(comparator)) + " passed to Condition.";
}

std::optional<ConditionEvaluationError> ConditionEvaluator::comparatorError(ConditionComparator comparator) const
{
    if (contains(supported_, comparator))
        return std::nullopt;
    return ConditionEvaluationError::invalidComparatorToEvaluator(invalidComparatorMessage(comparator));
}

// ---- shared validations and texts

std::string ConditionEvaluator::nameAndSymbol(ConditionComparator comparator) const
{
    std::string text(name_);
    text += ' ';
    text += vitrane::ui::expression(comparator);
    return text;
}

std::string StandardConditionEvaluator::expression(std::string_view value, ConditionComparator comparator) const
{
    auto text = nameAndSymbol(comparator);
    text += ' ';
    text += value;
    return text;
}

std::optional<ConditionEvaluationError> StandardConditionEvaluator::validationError(
    std::string_view value, ConditionComparator comparator) const
{
    if (auto error = comparatorError(comparator))
        return error;
    if (value.empty())
        return ConditionEvaluationError::emptyValueToEvaluator("Empty value passed to Condition.");
    return std::nullopt;
}

namespace {
constexpr std::array<ConditionComparator, 1> unaryComparators{ConditionComparator::none};
} // namespace

UnaryConditionEvaluator::UnaryConditionEvaluator(std::string_view name, Decision decision)
    : ConditionEvaluator(name, unaryComparators)
    , decision_(decision)
{
}

std::string UnaryConditionEvaluator::expression(std::string_view, ConditionComparator) const
{
    return std::string(name());
}

std::optional<ConditionEvaluationError> UnaryConditionEvaluator::validationError(
    std::string_view, ConditionComparator comparator) const
{
    return comparatorError(comparator);
}

AnyConditionEvaluator::AnyConditionEvaluator()
    : UnaryConditionEvaluator("True", [](const ContentProvider&) { return true; })
{
}

Outcome AnyConditionEvaluator::evaluate(std::string_view, ConditionComparator, const ContentProvider&) const
{
    return Outcome::success(true);
}

NeverConditionEvaluator::NeverConditionEvaluator()
    : UnaryConditionEvaluator("False", [](const ContentProvider&) { return false; })
{
}

Outcome NeverConditionEvaluator::evaluate(std::string_view, ConditionComparator, const ContentProvider&) const
{
    return Outcome::success(false);
}

// ---- the catalogue

const ConditionEvaluator& evaluator(ConditionType type)
{
    // Evaluators hold only their name, so one instance per type serves every condition.
    static const GeoConditionEvaluator geo;
    static const DeviceConditionEvaluator device;
    static const LocaleConditionEvaluator locale;
    static const SizeCategoryEvaluator sizeCategory;
    static const CollectionItemIdentifierConditionEvaluator collectionItemIdentifier;
    static const CollectionCountConditionEvaluator collectionCount;
    static const IndexConditionEvaluator index;
    static const IsFirstItemConditionEvaluator isFirstItem;
    static const IsLastItemConditionEvaluator isLastItem;
    static const ContentConditionEvaluator content;
    static const OrientationConditionEvaluator orientation;
    static const IsScreenReaderRunningConditionEvaluator screenReaderRunning;
    static const IsScreenReaderNotRunningConditionEvaluator screenReaderNotRunning;
    static const IsRunningOnDeviceConditionEvaluator isRunningOnDevice;
    static const IsNotRunningOnDeviceConditionEvaluator isNotRunningOnDevice;
    static const IsExportingConditionEvaluator isExporting;
    static const IsNotExportingConditionEvaluator isNotExporting;
    static const AnyConditionEvaluator any;
    static const NeverConditionEvaluator never;

    switch (type) {
    case ConditionType::geo:
        return geo;
    case ConditionType::device:
        return device;
    case ConditionType::locale:
        return locale;
    case ConditionType::sizeCategory:
        return sizeCategory;
    case ConditionType::collectionItemIdentifier:
        return collectionItemIdentifier;
    case ConditionType::collectionCount:
        return collectionCount;
    case ConditionType::index:
        return index;
    case ConditionType::isFirstItem:
        return isFirstItem;
    case ConditionType::isLastItem:
        return isLastItem;
    case ConditionType::content:
        return content;
    case ConditionType::orientation:
        return orientation;
    case ConditionType::screenReaderRunning:
        return screenReaderRunning;
    case ConditionType::screenReaderNotRunning:
        return screenReaderNotRunning;
    case ConditionType::isRunningOnDevice:
        return isRunningOnDevice;
    case ConditionType::isNotRunningOnDevice:
        return isNotRunningOnDevice;
    case ConditionType::isExporting:
        return isExporting;
    case ConditionType::isNotExporting:
        return isNotExporting;
    case ConditionType::any:
        return any;
    case ConditionType::never:
        break;
    }
    return never;
}

std::string_view displayName(ConditionType type)
{
    return evaluator(type).name();
}

std::span<const ConditionComparator> supportedComparators(ConditionType type)
{
    return evaluator(type).supportedComparators();
}

bool isValid(ConditionType type, std::string_view value, ConditionComparator comparator)
{
    return !evaluator(type).validationError(value, comparator).has_value();
}

} // namespace vitrane::ui
