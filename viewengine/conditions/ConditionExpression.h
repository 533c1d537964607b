#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/conditions/Condition.h"

namespace vitrane::ui {

class ContentProvider;
struct CompositeCondition;

// What the model stores wherever it keeps "a condition": a single Condition or a
// CompositeCondition. Immutable once made; copies share a group.
//
// JSON (as a member of a group's list, or a variation's condition):
//   {"type": 0, "data": <condition>}  or  {"type": 1, "data": <group>}
class ConditionExpression {
public:
    // The "type" of the JSON form.
    enum class ConcreteType { condition = 0, compositeCondition = 1 };
    friend constexpr auto rawValues(ConcreteType)
    {
        return foundation::integerRawValueTable<ConcreteType>(
            {{ConcreteType::condition, 0}, {ConcreteType::compositeCondition, 1}});
    }

    // Condition::any().
    ConditionExpression();
    ConditionExpression(Condition condition); // NOLINT: a condition is a condition value
    ConditionExpression(CompositeCondition group); // NOLINT: so is a group

    ConcreteType concreteType() const;
    // The held condition or group; null when the other kind is held.
    const Condition* condition() const { return std::get_if<Condition>(&value_); }
    const CompositeCondition* compositeCondition() const;

    bool evaluate(const ContentProvider& contentProvider) const;
    bool containsCondition(ConditionType type) const;
    std::string expression() const;

    CompositeCondition and_(const ConditionExpression& other) const;
    CompositeCondition or_(const ConditionExpression& other) const;

    // Condition values are equal when their texts are (conditionsEqual), whatever their kind.
    bool operator==(const ConditionExpression& other) const;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<ConditionExpression>& coding();

private:
    std::variant<Condition, std::shared_ptr<const CompositeCondition>> value_;
};

// Whether two condition values have the same text: a condition equals an ungrouped group whose
// only member it is.
bool conditionsEqual(const ConditionExpression& a, const ConditionExpression& b);

// The single conditions inside a condition value, depth first in member order.
std::vector<Condition> flattenedConditions(const ConditionExpression& expression);
void forEachCondition(const ConditionExpression& expression, const std::function<void(const Condition&)>& body);

} // namespace vitrane::ui

template <> struct std::hash<vitrane::ui::ConditionExpression> {
    std::size_t operator()(const vitrane::ui::ConditionExpression& value) const { return value.hashValue(); }
};
