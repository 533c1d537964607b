#include "viewengine/conditions/CompositeCondition.h"

#include "foundation/coding/Coding.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

CompositeCondition::CompositeCondition(
    ConditionJoiner joiner, std::vector<ConditionExpression> conditions, bool isGrouped)
    : joiner(joiner)
    , conditions(std::move(conditions))
    , isGrouped(isGrouped)
{
}

const CompositeCondition& CompositeCondition::defaultValue()
{
    static const CompositeCondition group(ConditionJoiner::and_, {Condition::any()});
    return group;
}

const CompositeCondition& CompositeCondition::never()
{
    static const CompositeCondition group(ConditionJoiner::and_, {Condition::never()});
    return group;
}

std::string CompositeCondition::expression(ConditionJoiner joiner, const std::vector<ConditionExpression>& conditions)
{
    std::string text;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (i > 0) {
            text += ' ';
            text += vitrane::ui::expression(joiner);
            text += ' ';
        }
        text += conditions[i].expression();
    }
    return text;
}

std::string CompositeCondition::expression() const
{
    auto text = expression(joiner, conditions);
    return isGrouped ? "(" + text + ")" : text;
}

bool CompositeCondition::evaluate(const ContentProvider& contentProvider) const
{
    if (conditions.empty())
        return false;
    // Members after the deciding one are not evaluated.
    const bool decisive = joiner == ConditionJoiner::or_;
    for (const auto& member : conditions) {
        if (member.evaluate(contentProvider) == decisive)
            return decisive;
    }
    return !decisive;
}

bool CompositeCondition::containsCondition(ConditionType type) const
{
    for (const auto& member : conditions) {
        if (member.containsCondition(type))
            return true;
    }
    return false;
}

CompositeCondition CompositeCondition::and_(const ConditionExpression& other) const
{
    return ConditionExpression(*this).and_(other);
}

CompositeCondition CompositeCondition::or_(const ConditionExpression& other) const
{
    return ConditionExpression(*this).or_(other);
}

bool CompositeCondition::operator==(const CompositeCondition& other) const
{
    return joiner == other.joiner && expression() == other.expression();
}

std::size_t CompositeCondition::hashValue() const
{
    Hasher hasher;
    hasher.add(joiner);
    hasher.add(std::string_view(expression()));
    return hasher.finish();
}

namespace {

// A list with any bad member leaves the group without members: the condition still decodes,
// holds nothing and is reported once, here.
void readMembers(CompositeCondition& group, foundation::coding::ObjectReader& reader)
{
    auto& decoder = reader.decoder();
    foundation::coding::Decoder::KeepingErrors keeping(decoder);
    std::vector<ConditionExpression> members;
    if (reader.require("conditions", members)) {
        group.conditions = std::move(members);
        return;
    }
    Logger::log(LogType::error,
        "Variation data found, but condition cannot be decoded. Error: " + decoder.takeError().description());
}

} // namespace

const foundation::coding::RecordCoding<CompositeCondition>& CompositeCondition::coding()
{
    using namespace foundation::coding;
    using G = CompositeCondition;
    // "conditions" is read after the other keys so that one bad member cannot fail the group.
    static const RecordCoding<G> table = RecordCoding<G>(required("joiner", &G::joiner),
        required("isGrouped", &G::isGrouped), required("conditions", &G::conditions).writeOnly())
                                             .afterDecoding(readMembers);
    return table;
}

} // namespace vitrane::ui
