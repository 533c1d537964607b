#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "viewengine/conditions/ConditionComparator.h"

namespace vitrane::ui {

// How evaluators read a condition's value text.

// The parts between the value separators "|", empty parts kept: "a||b" has three parts, "" one.
std::vector<std::string_view> splitConditionValue(std::string_view value);

// A signed 64-bit decimal number: one optional "+" or "-", then ASCII digits only.
std::optional<std::int64_t> conditionInteger(std::string_view text);

// Text equality: the same characters, canonically equivalent forms counting as equal;
// case-sensitive, nothing trimmed.
bool conditionTextsEqual(std::string_view a, std::string_view b);

// Whether an equalTo or notEqualTo test holds, given whether its operands are equal.
constexpr bool equalityHolds(ConditionComparator comparator, bool equal)
{
    return comparator == ConditionComparator::equalTo ? equal : !equal;
}

} // namespace vitrane::ui
