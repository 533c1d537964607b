#include "viewengine/conditions/Condition.h"

#include "foundation/coding/Coding.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/conditions/ConditionEvaluator.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const Condition& Condition::any()
{
    static const Condition condition{ConditionType::any, ConditionComparator::none, {}};
    return condition;
}

const Condition& Condition::never()
{
    static const Condition condition{ConditionType::never, ConditionComparator::none, {}};
    return condition;
}

bool Condition::evaluate(const ContentProvider& contentProvider) const
{
    // An evaluator error means the condition does not hold; nobody is told why.
    const auto outcome = evaluator(type).evaluate(value, comparator, contentProvider);
    return outcome.isSuccess() && outcome.value();
}

std::string Condition::expression() const
{
    return evaluator(type).expression(value, comparator);
}

CompositeCondition Condition::and_(const ConditionExpression& other) const
{
    return ConditionExpression(*this).and_(other);
}

CompositeCondition Condition::or_(const ConditionExpression& other) const
{
    return ConditionExpression(*this).or_(other);
}

std::size_t Condition::hashValue() const
{
    Hasher hasher;
    hasher.add(type);
    hasher.add(static_cast<std::int64_t>(comparator));
    hasher.add(std::string_view(value));
    return hasher.finish();
}

const foundation::coding::RecordCoding<Condition>& Condition::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Condition> table(required("type", &Condition::type),
        required("comparator", &Condition::comparator), required("value", &Condition::value));
    return table;
}

} // namespace vitrane::ui
