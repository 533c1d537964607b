#pragma once

#include <string>

namespace vitrane::ui {

// Why an evaluator cannot decide a condition. Evaluation turns every such error into false,
// so the message is for developers only.
struct ConditionEvaluationError {
    enum class Kind {
        invalidArgumentsToEvaluator, // the value does not have the form the type requires
        invalidComparatorToEvaluator, // the evaluator does not support the comparator
        emptyValueToEvaluator, // the value is empty where the type needs one
    };

    Kind kind = Kind::invalidArgumentsToEvaluator;
    std::string message;

    static ConditionEvaluationError invalidArgumentsToEvaluator(std::string message)
    {
        return {Kind::invalidArgumentsToEvaluator, std::move(message)};
    }
    static ConditionEvaluationError invalidComparatorToEvaluator(std::string message)
    {
        return {Kind::invalidComparatorToEvaluator, std::move(message)};
    }
    static ConditionEvaluationError emptyValueToEvaluator(std::string message)
    {
        return {Kind::emptyValueToEvaluator, std::move(message)};
    }

    bool operator==(const ConditionEvaluationError&) const = default;
};

} // namespace vitrane::ui
