#include <algorithm>
#include <array>

#include "foundation/extensions/Characters.h"
#include "viewengine/conditions/ConditionEvaluators.h"
#include "viewengine/conditions/ConditionValues.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/pagestate/ExportStateManager.h"
#include "viewengine/provider/ContentProvider.h"

// The conditions on where and how the package is shown: the store's country, the device, the
// locale, the orientation, the screen reader, exporting, running on a device, the size category.

namespace vitrane::ui {

namespace {

using C = ConditionComparator;

constexpr std::array geoComparators{C::isAnyOf, C::isNoneOf, C::equalTo, C::notEqualTo};
constexpr std::array deviceComparators{C::isAnyOf, C::isNoneOf, C::equalTo, C::notEqualTo, C::isCurrentDevice};

// "Region isAnyOf DE | AT": the list parts joined by " | ".
std::string listExpression(std::string_view name, ConditionComparator comparator, std::string_view value)
{
    std::string text(name);
    text += ' ';
    text += expression(comparator);
    text += ' ';
    const auto parts = splitConditionValue(value);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += " | ";
        text += parts[i];
    }
    return text;
}

std::vector<std::string_view> splitDeviceCode(std::string_view code)
{
    std::vector<std::string_view> levels;
    for (;;) {
        const auto dot = code.find('.');
        levels.push_back(code.substr(0, dot));
        if (dot == std::string_view::npos)
            return levels;
        code.remove_prefix(dot + 1);
    }
}

} // namespace

// ---- geo

GeoConditionEvaluator::GeoConditionEvaluator()
    : StandardConditionEvaluator("Region", geoComparators)
{
}

std::string GeoConditionEvaluator::expression(std::string_view value, ConditionComparator comparator) const
{
    if (isListComparator(comparator))
        return listExpression(name(), comparator, value);
    return StandardConditionEvaluator::expression(value, comparator);
}

bool GeoConditionEvaluator::decide(
    std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const
{
    const auto countryCode = contentProvider.storeCountryCode();
    if (isListComparator(comparator))
        return matches(comparator, std::string_view(countryCode), splitConditionValue(value), conditionTextsEqual);
    return equalityHolds(comparator, conditionTextsEqual(value, countryCode));
}

// ---- device

DeviceConditionEvaluator::DeviceConditionEvaluator()
    : ConditionEvaluator("Device")
{
}

std::span<const ConditionComparator> DeviceConditionEvaluator::supportedComparators() const
{
    return deviceComparators;
}

std::string DeviceConditionEvaluator::expression(std::string_view value, ConditionComparator comparator) const
{
    if (isListComparator(comparator))
        return listExpression(name(), comparator, value);
    std::string text(name());
    text += ' ';
    text += vitrane::ui::expression(comparator);
    if (isEqualityComparator(comparator)) {
        text += ' ';
        text += value;
    }
    return text;
}

std::optional<ConditionEvaluationError> DeviceConditionEvaluator::validationError(
    std::string_view value, ConditionComparator comparator) const
{
    if (!contains(deviceComparators, comparator))
        return ConditionEvaluationError::invalidComparatorToEvaluator(invalidComparatorMessage(comparator));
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
    const auto candidateLevels = splitDeviceCode(candidateCode).size();
    const auto deviceLevels = splitDeviceCode(deviceCode).size();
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
    : StandardConditionEvaluator("Locale", equalityComparators)
{
}

bool LocaleConditionEvaluator::decide(
    std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const
{
    const auto locale = foundation::lowercased(contentProvider.currentLocale());
    return equalityHolds(comparator, conditionTextsEqual(foundation::lowercased(value), locale));
}

OrientationConditionEvaluator::OrientationConditionEvaluator()
    : StandardConditionEvaluator("Device Orientation", equalityComparators)
{
}

bool OrientationConditionEvaluator::decide(
    std::string_view value, ConditionComparator comparator, const ContentProvider&) const
{
    const auto orientation = foundation::rawValue(DeviceProperties::shared().orientation().get());
    return equalityHolds(comparator, conditionTextsEqual(value, orientation));
}

SizeCategoryEvaluator::SizeCategoryEvaluator()
    : StandardConditionEvaluator("Size Category", orderingComparators)
{
}

bool SizeCategoryEvaluator::decide(std::string_view, ConditionComparator, const ContentProvider&) const
{
    return false;
}

// ---- unary environment conditions

IsRunningOnDeviceConditionEvaluator::IsRunningOnDeviceConditionEvaluator()
    : UnaryConditionEvaluator("Is Running On Device")
{
}

IsNotRunningOnDeviceConditionEvaluator::IsNotRunningOnDeviceConditionEvaluator()
    : UnaryConditionEvaluator("Is Not Running On Device")
{
}

IsScreenReaderRunningConditionEvaluator::IsScreenReaderRunningConditionEvaluator()
    : UnaryConditionEvaluator("Is Voice Over Running")
{
}

bool IsScreenReaderRunningConditionEvaluator::decide(
    std::string_view, ConditionComparator, const ContentProvider& contentProvider) const
{
    return contentProvider.isScreenReaderRunning();
}

IsScreenReaderNotRunningConditionEvaluator::IsScreenReaderNotRunningConditionEvaluator()
    : UnaryConditionEvaluator("Is Voice Over Not Running")
{
}

bool IsScreenReaderNotRunningConditionEvaluator::decide(
    std::string_view, ConditionComparator, const ContentProvider& contentProvider) const
{
    return !contentProvider.isScreenReaderRunning();
}

IsExportingConditionEvaluator::IsExportingConditionEvaluator()
    : UnaryConditionEvaluator("Is Exporting")
{
}

bool IsExportingConditionEvaluator::decide(std::string_view, ConditionComparator, const ContentProvider&) const
{
    return ExportStateManager::shared()->isExporting();
}

IsNotExportingConditionEvaluator::IsNotExportingConditionEvaluator()
    : UnaryConditionEvaluator("Is Not Exporting")
{
}

bool IsNotExportingConditionEvaluator::decide(std::string_view, ConditionComparator, const ContentProvider&) const
{
    return !ExportStateManager::shared()->isExporting();
}

} // namespace vitrane::ui
