#pragma once

#include <string>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// How a content condition's first operand is read: as the expected text itself, or (after the
// prefix "&") as the identifier of content whose text is expected.
enum class ContentConditionValueType { stringValue, identifier };

constexpr auto rawValues(ContentConditionValueType)
{
    return foundation::rawValueTable<ContentConditionValueType>(
        {{ContentConditionValueType::stringValue, "Value"}, {ContentConditionValueType::identifier, "Identifier"}});
}

constexpr std::string_view prefix(ContentConditionValueType type)
{
    return type == ContentConditionValueType::identifier ? "&" : "";
}

// A content condition's value: the kind's prefix, the content value, "|", the identifier.
std::string conditionValue(ContentConditionValueType type, std::string_view content, std::string_view identifier);

// A content condition's value unpacked (Condition::valueComponents).
struct ContentConditionValueComponents {
    std::string contentValue; // the first operand without its prefix
    std::string contentIdentifier;
    ContentConditionValueType type = ContentConditionValueType::stringValue;

    bool operator==(const ContentConditionValueComponents&) const = default;
};

} // namespace vitrane::ui
