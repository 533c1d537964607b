#include <algorithm>
#include <array>
#include <string>

#include "foundation/extensions/Characters.h"
#include "viewengine/conditions/ConditionEvaluators.h"
#include "viewengine/conditions/ConditionValues.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/engine/ExportStateManager.h"
#include "viewengine/provider/ContentProvider.h"

// The conditions on where and how the package is shown: the store's country, the device, the
// locale, the orientation, the screen reader, exporting, running on a device, the size category.

namespace vitrane::ui {

namespace {

using C = ConditionComparator;

constexpr std::array geoComparators{C::isAnyOf, C::isNoneOf, C::equalTo, C::notEqualTo};
constexpr std::array deviceComparators{C::isAnyOf, C::isNoneOf, C::equalTo, C::notEqualTo, C::isCurrentDevice};

// "DE | AT": the list parts joined by " | ".
std::string listText(std::string_view value)
{
    std::string text;
    const auto parts = splitConditionValue(value);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += " | ";
        text += parts[i];
    }
    return text;
}

// The levels of a dotted product code, empty ones included.
std::size_t deviceCodeLevels(std::string_view code)
{
    return static_cast<std::size_t>(std::count(code.begin(), code.end(), '.')) + 1;
}

} // namespace

// ---- geo

GeoConditionEvaluator::GeoConditionEvaluator()
    : StandardConditionEvaluator(
        "Region", geoComparators, [](std::string_view value, C comparator, const ContentProvider& contentProvider) {
            const auto countryCode = contentProvider.storeCountryCode();
            if (isListComparator(comparator))
                return matches(
                    comparator, std::string_view(countryCode), splitConditionValue(value), conditionTextsEqual);
            return equalityHolds(comparator, conditionTextsEqual(value, countryCode));
        })
{
}

std::string GeoConditionEvaluator::expression(std::string_view value, ConditionComparator comparator) const
{
    if (isListComparator(comparator))
        return nameAndSymbol(comparator) + " " + listText(value);
    return StandardConditionEvaluator::expression(value, comparator);
}

// ---- device

DeviceConditionEvaluator::DeviceConditionEvaluator()
    : ConditionEvaluator("Device", deviceComparators)
{
}

std::string DeviceConditionEvaluator::expression(std::string_view value, ConditionComparator comparator) const
{
    if (isListComparator(comparator))
        return nameAndSymbol(comparator) + " " + listText(value);
    if (isEqualityComparator(comparator))
        return nameAndSymbol(comparator) + " " + std::string(value);
    return nameAndSymbol(comparator);
}

std::optional<ConditionEvaluationError> DeviceConditionEvaluator::validationError(
    std::string_view value, ConditionComparator comparator) const
{
    if (auto error = comparatorError(comparator))
        return error;
    if (comparator != C::isCurrentDevice && value.empty())
        return ConditionEvaluationError::invalidArgumentsToEvaluator("Value is empty");
    return std::nullopt;
}

bool DeviceConditionEvaluator::matchesDevice(std::string_view candidate, const ContentProvider& contentProvider)
{
    const auto candidateCode = foundation::lowercased(candidate);
    const auto deviceCode = foundation::lowercased(contentProvider.heroProductCode());
    if (candidateCode.empty() || deviceCode.empty())
        return false;
    const auto candidateLevels = deviceCodeLevels(candidateCode);
    const auto deviceLevels = deviceCodeLevels(deviceCode);
    if (candidateLevels == deviceLevels)
        return conditionTextsEqual(candidateCode, deviceCode);
    if (candidateLevels < deviceLevels)
        return foundation::hasCharacterPrefix(deviceCode, candidateCode + ".");
    return false;
}

bool DeviceConditionEvaluator::decide(
    std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const
{
    const auto matching = [&](std::string_view candidate) { return matchesDevice(candidate, contentProvider); };
    switch (comparator) {
    case C::isAnyOf: {
        const auto parts = splitConditionValue(value);
        return std::any_of(parts.begin(), parts.end(), matching);
    }
    case C::isNoneOf: {
        const auto parts = splitConditionValue(value);
        return std::none_of(parts.begin(), parts.end(), matching);
    }
    case C::isCurrentDevice: {
        const auto product = contentProvider.productIdentifier(ViewData::defaultNode());
        return product && matching(*product);
    }
    default:
        return equalityHolds(comparator, matching(value));
    }
}

// ---- locale, orientation, size category

LocaleConditionEvaluator::LocaleConditionEvaluator()
    : StandardConditionEvaluator("Locale", equalityComparators,
        [](std::string_view value, C comparator, const ContentProvider& contentProvider) {
            const auto locale = foundation::lowercased(contentProvider.currentLocale());
            return equalityHolds(comparator, conditionTextsEqual(foundation::lowercased(value), locale));
        })
{
}

OrientationConditionEvaluator::OrientationConditionEvaluator()
    : StandardConditionEvaluator(
        "Device Orientation", equalityComparators, [](std::string_view value, C comparator, const ContentProvider&) {
            const auto orientation = foundation::rawValue(DeviceProperties::shared().orientation().get());
            return equalityHolds(comparator, conditionTextsEqual(value, orientation));
        })
{
}

SizeCategoryEvaluator::SizeCategoryEvaluator()
    : StandardConditionEvaluator(
        "Size Category", orderingComparators, [](std::string_view, C, const ContentProvider&) { return false; })
{
}

// ---- unary environment conditions

IsRunningOnDeviceConditionEvaluator::IsRunningOnDeviceConditionEvaluator()
    : UnaryConditionEvaluator("Is Running On Device", [](const ContentProvider&) { return true; })
{
}

IsNotRunningOnDeviceConditionEvaluator::IsNotRunningOnDeviceConditionEvaluator()
    : UnaryConditionEvaluator("Is Not Running On Device", [](const ContentProvider&) { return false; })
{
}

IsScreenReaderRunningConditionEvaluator::IsScreenReaderRunningConditionEvaluator()
    : UnaryConditionEvaluator("Is Voice Over Running",
        [](const ContentProvider& contentProvider) { return contentProvider.isScreenReaderRunning(); })
{
}

IsScreenReaderNotRunningConditionEvaluator::IsScreenReaderNotRunningConditionEvaluator()
    : UnaryConditionEvaluator("Is Voice Over Not Running",
        [](const ContentProvider& contentProvider) { return !contentProvider.isScreenReaderRunning(); })
{
}

IsExportingConditionEvaluator::IsExportingConditionEvaluator()
    : UnaryConditionEvaluator(
        "Is Exporting", [](const ContentProvider&) { return ExportStateManager::shared()->isExporting(); })
{
}

IsNotExportingConditionEvaluator::IsNotExportingConditionEvaluator()
    : UnaryConditionEvaluator(
        "Is Not Exporting", [](const ContentProvider&) { return !ExportStateManager::shared()->isExporting(); })
{
}

} // namespace vitrane::ui
