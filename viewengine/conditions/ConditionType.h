#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// What a condition tests; it selects the condition's evaluator (ConditionEvaluator.h). The raw
// value is the case name and the JSON form.
enum class ConditionType {
    geo,
    device,
    locale,
    sizeCategory,
    collectionItemIdentifier,
    collectionCount,
    index,
    isFirstItem,
    isLastItem,
    content,
    orientation,
    screenReaderRunning,
    screenReaderNotRunning,
    isRunningOnDevice,
    isNotRunningOnDevice,
    isExporting,
    isNotExporting,
    any,
    never,
};

constexpr auto rawValues(ConditionType)
{
    using T = ConditionType;
    return foundation::rawValueTable<ConditionType>({
        {T::geo, "geo"},
        {T::device, "device"},
        {T::locale, "locale"},
        {T::sizeCategory, "sizeCategory"},
        {T::collectionItemIdentifier, "collectionItemIdentifier"},
        {T::collectionCount, "collectionCount"},
        {T::index, "index"},
        {T::isFirstItem, "isFirstItem"},
        {T::isLastItem, "isLastItem"},
        {T::content, "content"},
        {T::orientation, "orientation"},
        {T::screenReaderRunning, "screenReaderRunning"},
        {T::screenReaderNotRunning, "screenReaderNotRunning"},
        {T::isRunningOnDevice, "isRunningOnDevice"},
        {T::isNotRunningOnDevice, "isNotRunningOnDevice"},
        {T::isExporting, "isExporting"},
        {T::isNotExporting, "isNotExporting"},
        {T::any, "any"},
        {T::never, "never"},
    });
}

} // namespace vitrane::ui
