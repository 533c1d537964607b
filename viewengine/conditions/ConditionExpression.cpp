#include "viewengine/conditions/ConditionExpression.h"

#include "foundation/coding/Coding.h"
#include "viewengine/conditions/CompositeCondition.h"

namespace vitrane::ui {

ConditionExpression::ConditionExpression()
    : value_(Condition::any())
{
}

ConditionExpression::ConditionExpression(Condition condition)
    : value_(std::move(condition))
{
}

ConditionExpression::ConditionExpression(CompositeCondition group)
    : value_(std::make_shared<const CompositeCondition>(std::move(group)))
{
}

ConditionExpression::ConcreteType ConditionExpression::concreteType() const
{
    return condition() ? ConcreteType::condition : ConcreteType::compositeCondition;
}

const CompositeCondition* ConditionExpression::compositeCondition() const
{
    const auto* group = std::get_if<std::shared_ptr<const CompositeCondition>>(&value_);
    return group ? group->get() : nullptr;
}

bool ConditionExpression::evaluate(const ContentProvider& contentProvider) const
{
    if (const auto* single = condition())
        return single->evaluate(contentProvider);
    return compositeCondition()->evaluate(contentProvider);
}

bool ConditionExpression::containsCondition(ConditionType type) const
{
    if (const auto* single = condition())
        return single->containsCondition(type);
    return compositeCondition()->containsCondition(type);
}

std::string ConditionExpression::expression() const
{
    if (const auto* single = condition())
        return single->expression();
    return compositeCondition()->expression();
}

CompositeCondition ConditionExpression::and_(const ConditionExpression& other) const
{
    return CompositeCondition(ConditionJoiner::and_, {*this, other});
}

CompositeCondition ConditionExpression::or_(const ConditionExpression& other) const
{
    return CompositeCondition(ConditionJoiner::or_, {*this, other});
}

bool ConditionExpression::operator==(const ConditionExpression& other) const
{
    return conditionsEqual(*this, other);
}

std::size_t ConditionExpression::hashValue() const
{
    return std::hash<std::string>{}(expression());
}

bool conditionsEqual(const ConditionExpression& a, const ConditionExpression& b)
{
    return a.expression() == b.expression();
}

void forEachCondition(const ConditionExpression& expression, const std::function<void(const Condition&)>& body)
{
    if (const auto* single = expression.condition()) {
        body(*single);
        return;
    }
    for (const auto& member : expression.compositeCondition()->conditions)
        forEachCondition(member, body);
}

std::vector<Condition> flattenedConditions(const ConditionExpression& expression)
{
    std::vector<Condition> conditions;
    forEachCondition(expression, [&](const Condition& condition) { conditions.push_back(condition); });
    return conditions;
}

namespace {

using foundation::coding::ObjectReader;

// Writes the held condition or group as the member's "data". Reading it needs the member's
// "type" first, whatever the key order, so readData() reads it after the fields.
struct MemberDataCoder {
    static bool decode(const boost::json::value&, ConditionExpression&, foundation::coding::Decoder& decoder)
    {
        return decoder.dataCorrupted("A member's data is read after its type.");
    }
    static bool encode(
        const ConditionExpression& expression, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        using namespace foundation::coding;
        if (const auto* single = expression.condition())
            return Coder<Condition>::encode(*single, out, encoder);
        return Coder<CompositeCondition>::encode(*expression.compositeCondition(), out, encoder);
    }
};

template <typename Kind> bool readDataAs(ConditionExpression& expression, ObjectReader& reader)
{
    Kind data;
    if (!reader.require("data", data))
        return false;
    expression = std::move(data);
    return true;
}

bool readData(ConditionExpression& expression, ObjectReader& reader)
{
    return expression.condition() ? readDataAs<Condition>(expression, reader)
                                  : readDataAs<CompositeCondition>(expression, reader);
}

} // namespace

const foundation::coding::RecordCoding<ConditionExpression>& ConditionExpression::coding()
{
    using namespace foundation::coding;
    using E = ConditionExpression;
    // Reading "type" leaves an empty value of that kind, which readData() then fills.
    const auto type = accessor<E>([](const E& expression) { return expression.concreteType(); },
        [](E& expression, ConcreteType kind) {
            expression = kind == ConcreteType::condition ? E(Condition{}) : E(CompositeCondition{});
        });
    const auto data = accessor<E>([](const E& expression) -> const E& { return expression; }, [](E&, E&&) {});
    static const RecordCoding<E> table
        = RecordCoding<E>(required("type", type), required<MemberDataCoder>("data", data).writeOnly())
              .afterDecoding(readData);
    return table;
}

} // namespace vitrane::ui
