#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/core/Result.h"
#include "viewengine/conditions/ConditionComparator.h"
#include "viewengine/conditions/ConditionEvaluationError.h"
#include "viewengine/conditions/ConditionType.h"

namespace vitrane::ui {

class ContentProvider;

// Decides conditions of one type: checks that comparator and value make sense, writes the
// condition's text and evaluates it against what the running system says at that moment.
// Evaluators keep no state, so one shared instance serves every condition of its type.
class ConditionEvaluator {
public:
    constexpr ConditionEvaluator(std::string_view name, std::span<const ConditionComparator> supported)
        : name_(name)
        , supported_(supported)
    {
    }
    virtual ~ConditionEvaluator() = default;
    ConditionEvaluator(const ConditionEvaluator&) = delete;
    ConditionEvaluator& operator=(const ConditionEvaluator&) = delete;

    // The display name of the type ("Region").
    std::string_view name() const { return name_; }
    // In the order the builder lists them.
    std::span<const ConditionComparator> supportedComparators() const { return supported_; }
    // Never validates, never fails.
    virtual std::string expression(std::string_view value, ConditionComparator comparator) const = 0;
    // Why value and comparator are unusable for this type; nothing when they are usable.
    virtual std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const = 0;
    // Fails with the validation error, reading nothing; otherwise decides.
    virtual foundation::Result<bool, ConditionEvaluationError> evaluate(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const;

protected:
    // The refusal of a comparator that is not supported.
    std::optional<ConditionEvaluationError> comparatorError(ConditionComparator comparator) const;
    // The start of most texts: the name, a blank and the comparator's symbol.
    std::string nameAndSymbol(ConditionComparator comparator) const;
    // Called with a valid value and comparator.
    virtual bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const = 0;

private:
    std::string_view name_;
    std::span<const ConditionComparator> supported_;
};

// The evaluator of a type, and what it answers for the type.
const ConditionEvaluator& evaluator(ConditionType type);
std::string_view displayName(ConditionType type);
std::span<const ConditionComparator> supportedComparators(ConditionType type);
bool isValid(ConditionType type, std::string_view value, ConditionComparator comparator);

// "Invalid comparator <case name> passed to Condition.": the message of every evaluator that
// refuses a comparator.
std::string invalidComparatorMessage(ConditionComparator comparator);

} // namespace vitrane::ui
