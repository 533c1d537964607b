#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "viewengine/conditions/ConditionComparator.h"
#include "viewengine/conditions/ConditionType.h"

namespace vitrane::ui {

class ContentProvider;
class ConditionExpression;
struct CompositeCondition;
struct ContentConditionValueComponents;

// One test: a type, a comparator and a value written as text. Types that take two operands
// join them in the value with valueSeparator.
//
// JSON: {"type": "geo", "comparator": {"isAnyOf": {}}, "value": "US|CA"}, every key required.
struct Condition {
    static constexpr std::string_view valueSeparator = "|";

    ConditionType type = ConditionType::any;
    ConditionComparator comparator = ConditionComparator::none;
    std::string value;

    // Always holds / never holds (no comparator, empty value).
    static const Condition& any();
    static const Condition& never();

    // Whether the condition holds for the provider. An evaluator error makes it false.
    bool evaluate(const ContentProvider& contentProvider) const;
    bool containsCondition(ConditionType conditionType) const { return type == conditionType; }
    // The text the condition's evaluator writes for it; groups compare and hash by such texts.
    std::string expression() const;

    // The operands of a content condition's value for the comparator (ContentConditionValue.h).
    static ContentConditionValueComponents valueComponents(std::string_view value, ConditionComparator comparator);

    // Grouped groups of this condition and another.
    CompositeCondition and_(const ConditionExpression& other) const;
    CompositeCondition or_(const ConditionExpression& other) const;

    bool operator==(const Condition&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<Condition>& coding();
};

} // namespace vitrane::ui

template <> struct std::hash<vitrane::ui::Condition> {
    std::size_t operator()(const vitrane::ui::Condition& value) const { return value.hashValue(); }
};
