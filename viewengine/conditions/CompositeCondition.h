#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/conditions/ConditionExpression.h"
#include "viewengine/conditions/ConditionJoiner.h"

namespace vitrane::ui {

class ContentProvider;

// Condition values joined by "and" or "or"; members may be groups themselves. Nesting decides
// precedence; isGrouped only puts the group's text in parentheses.
//
// Groups are equal when their joiners and their texts are equal, so members count only through
// their texts. JSON: {"joiner": "and", "isGrouped": true, "conditions": [<member>, ...]}. A list
// that fails to decode in any member leaves the group without members (and is logged).
struct CompositeCondition {
    ConditionJoiner joiner = ConditionJoiner::and_;
    std::vector<ConditionExpression> conditions;
    bool isGrouped = true;

    CompositeCondition() = default;
    CompositeCondition(ConditionJoiner joiner, std::vector<ConditionExpression> conditions, bool isGrouped = true);

    // The grouped "and" of Condition::any(): always holds; "(True)". Models use it as the
    // default of their condition fields and skip evaluating a condition equal to it.
    static const CompositeCondition& defaultValue();
    // The grouped "and" of Condition::never(): "(False)".
    static const CompositeCondition& never();

    // The members' texts joined by " && " or " || ", without parentheses.
    static std::string expression(ConditionJoiner joiner, const std::vector<ConditionExpression>& conditions);
    // The same, in parentheses when grouped.
    std::string expression() const;

    // False without members; otherwise the members in order, stopping as soon as the result is
    // decided (at the first false for "and", the first true for "or").
    bool evaluate(const ContentProvider& contentProvider) const;
    bool containsCondition(ConditionType type) const;

    CompositeCondition and_(const ConditionExpression& other) const;
    CompositeCondition or_(const ConditionExpression& other) const;

    bool operator==(const CompositeCondition& other) const;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<CompositeCondition>& coding();
};

} // namespace vitrane::ui

template <> struct std::hash<vitrane::ui::CompositeCondition> {
    std::size_t operator()(const vitrane::ui::CompositeCondition& value) const { return value.hashValue(); }
};
