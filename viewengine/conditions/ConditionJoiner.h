#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// How the members of a condition group combine. The cases stand for "and" and "or", their raw
// values (the language keeps those two words for itself).
enum class ConditionJoiner { and_, or_ };

constexpr auto rawValues(ConditionJoiner)
{
    return foundation::rawValueTable<ConditionJoiner>({{ConditionJoiner::and_, "and"}, {ConditionJoiner::or_, "or"}});
}

// The symbol that joins member texts: "&&" or "||".
constexpr std::string_view expression(ConditionJoiner joiner)
{
    return joiner == ConditionJoiner::and_ ? "&&" : "||";
}

} // namespace vitrane::ui
