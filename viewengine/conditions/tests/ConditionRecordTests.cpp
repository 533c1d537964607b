#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "foundation/coding/Coding.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogCapture.h"
#include "viewengine/conditions/CompositeCondition.h"

using namespace vitrane::ui;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

using C = ConditionComparator;

Condition geo(std::string value)
{
    return {ConditionType::geo, C::equalTo, std::move(value)};
}

template <typename T> std::string json(const T& value)
{
    return encode(value).value();
}

// A member object as the writer makes it.
std::string member(int type, const std::string& data)
{
    return R"({"type":)" + std::to_string(type) + R"(,"data":)" + data + "}";
}

const std::string anyCondition = R"({"type":"any","comparator":{"none":{}},"value":""})";
const std::string badMember = R"({"type":2,"data":{}})";

std::string group(const std::string& joiner, bool grouped, const std::string& members)
{
    return R"({"joiner":")" + joiner + R"(","isGrouped":)" + (grouped ? "true" : "false") + R"(,"conditions":[)"
        + members + "]}";
}

// A model holding a condition field read leniently, as actions and pickers do.
struct Holder {
    CompositeCondition condition = CompositeCondition::defaultValue();
    static const foundation::coding::RecordCoding<Holder>& coding()
    {
        static const foundation::coding::RecordCoding<Holder> table(
            foundation::coding::lenient("condition", &Holder::condition));
        return table;
    }
};

} // namespace

TEST(ConditionRecords, DefaultAndNeverGroups)
{
    const auto& always = CompositeCondition::defaultValue();
    EXPECT_EQ(always.expression(), "(True)");
    EXPECT_EQ(CompositeCondition::never().expression(), "(False)");
    EXPECT_EQ(json(always), group("and", true, member(0, anyCondition)));

    // Members count only through their texts: "any" ignores comparator and value.
    EXPECT_EQ(always, CompositeCondition(ConditionJoiner::and_, {Condition{ConditionType::any, C::equalTo, "x"}}));
    EXPECT_NE(always, CompositeCondition::never());

    auto provider = testsupport::FixedContentProvider::make();
    EXPECT_TRUE(always.evaluate(*provider));
    EXPECT_FALSE(CompositeCondition::never().evaluate(*provider));
    EXPECT_FALSE(CompositeCondition().evaluate(*provider));
}

TEST(ConditionRecords, GroupTexts)
{
    const Condition a = geo("A");
    const Condition b = geo("B");
    EXPECT_EQ(a.expression(), "Region == A");
    EXPECT_EQ(CompositeCondition(ConditionJoiner::and_, {}).expression(), "()");
    EXPECT_EQ(CompositeCondition(ConditionJoiner::and_, {}, false).expression(), "");
    EXPECT_EQ(a.and_(b).expression(), "(Region == A && Region == B)");
    EXPECT_TRUE(a.or_(b).isGrouped);
    const CompositeCondition nested(ConditionJoiner::or_, {a, a.and_(b)}, false);
    EXPECT_EQ(nested.expression(), "Region == A || (Region == A && Region == B)");
    EXPECT_EQ(CompositeCondition::expression(ConditionJoiner::or_, {a}), "Region == A");
}

TEST(ConditionRecords, EqualityAndHashFollowTexts)
{
    const Condition a = geo("A");
    const CompositeCondition grouped(ConditionJoiner::and_, {a});
    const CompositeCondition ungrouped(ConditionJoiner::and_, {a}, false);
    const CompositeCondition orGroup(ConditionJoiner::or_, {a});

    struct Case {
        const char* name;
        ConditionExpression left;
        ConditionExpression right;
        bool groupsEqual; // by CompositeCondition ==, when both are groups
        bool textsEqual; // conditionsEqual
    };
    const Case cases[] = {
        {"grouped vs ungrouped", grouped, ungrouped, false, false},
        {"and vs or, one member", grouped, orGroup, false, true},
        {"same members", grouped, CompositeCondition(ConditionJoiner::and_, {geo("A")}), true, true},
        {"condition vs ungrouped group of it", a, ungrouped, false, true},
        {"different values", a, geo("B"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conditionsEqual(c.left, c.right), c.textsEqual);
        EXPECT_EQ(c.left == c.right, c.textsEqual);
        if (c.left.compositeCondition() && c.right.compositeCondition()) {
            EXPECT_EQ(*c.left.compositeCondition() == *c.right.compositeCondition(), c.groupsEqual);
        }
    }

    // Equal groups hash alike; groups can key a set.
    std::unordered_set<CompositeCondition> set{grouped, CompositeCondition(ConditionJoiner::and_, {geo("A")})};
    EXPECT_EQ(set.size(), 1u);
    set.insert(ungrouped);
    set.insert(orGroup);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(std::hash<Condition>{}(a), std::hash<Condition>{}(geo("A")));
}

TEST(ConditionRecords, RoundTrips)
{
    const Condition a{ConditionType::collectionCount, C::greaterThanOrEqualTo, "3|items"};
    EXPECT_EQ(json(a), R"({"type":"collectionCount","comparator":{"greaterThanOrEqualTo":{}},"value":"3|items"})");
    EXPECT_EQ(decode<Condition>(json(a)).value(), a);

    const CompositeCondition nested(
        ConditionJoiner::or_, {a, geo("B").and_(Condition::never()), CompositeCondition()}, false);
    const auto text = json(nested);
    const auto back = decode<CompositeCondition>(text);
    ASSERT_TRUE(back.isSuccess()) << back.error().description();
    EXPECT_EQ(back.value(), nested);
    EXPECT_EQ(json(back.value()), text);
    ASSERT_EQ(back.value().conditions.size(), 3u);
    EXPECT_EQ(back.value().conditions[0].concreteType(), ConditionExpression::ConcreteType::condition);
    EXPECT_EQ(back.value().conditions[1].concreteType(), ConditionExpression::ConcreteType::compositeCondition);

    // A member read with its keys in either order.
    const auto reversed = decode<ConditionExpression>(R"({"data":)" + anyCondition + R"(,"type":0})");
    ASSERT_TRUE(reversed.isSuccess());
    EXPECT_EQ(reversed.value().condition()->type, ConditionType::any);
}

TEST(ConditionRecords, ComparatorIsOneOfObject)
{
    const auto read = [](const std::string& comparator) {
        return decode<Condition>(R"({"type":"geo","value":"x","comparator":)" + comparator + "}");
    };
    for (const auto* bad : {R"({"equalTo":{},"lessThan":{}})", R"({})", R"({"other":{}})"}) {
        SCOPED_TRACE(bad);
        const auto result = read(bad);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().kind, foundation::coding::CodingError::Kind::typeMismatch);
        EXPECT_EQ(result.error().description(), "comparator: Invalid number of keys found, expected one.");
    }
    const auto withOther = read(R"({"other":1,"isNoneOf":{}})");
    ASSERT_TRUE(withOther.isSuccess());
    EXPECT_EQ(withOther.value().comparator, C::isNoneOf);
    EXPECT_TRUE(read(R"({"equalTo":true})").isFailure());
    EXPECT_TRUE(decode<Condition>(R"({"type":"weather","comparator":{"none":{}},"value":""})").isFailure());
}

TEST(ConditionRecords, BadMemberEmptiesItsGroupAndLogsOnce)
{
    testsupport::LogCapture log;
    auto provider = testsupport::FixedContentProvider::make();

    const auto flat = decode<CompositeCondition>(group("or", true, member(0, anyCondition) + "," + badMember));
    ASSERT_TRUE(flat.isSuccess());
    EXPECT_TRUE(flat.value().conditions.empty());
    EXPECT_FALSE(flat.value().evaluate(*provider));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
        "Variation data found, but condition cannot be decoded. Error: conditions[1].type: "
        "Cannot initialize from invalid raw value 2.");

    // A failure inside a nested group's own list stays there.
    const auto inner = group("and", true, badMember);
    const auto outer = decode<CompositeCondition>(group("or", false, member(0, anyCondition) + "," + member(1, inner)));
    ASSERT_TRUE(outer.isSuccess());
    ASSERT_EQ(outer.value().conditions.size(), 2u);
    EXPECT_TRUE(outer.value().conditions[1].compositeCondition()->conditions.empty());
    EXPECT_EQ(outer.value().expression(), "True || ()");
    EXPECT_EQ(log.messages().size(), 2u);

    // A nested group without "isGrouped" fails as a member and empties the outer list.
    const auto noFlag = decode<CompositeCondition>(
        group("and", true, member(0, anyCondition) + "," + member(1, R"({"joiner":"and","conditions":[]})")));
    ASSERT_TRUE(noFlag.isSuccess());
    EXPECT_TRUE(noFlag.value().conditions.empty());
    EXPECT_EQ(log.messages().size(), 3u);

    const auto noList = decode<CompositeCondition>(R"({"joiner":"and","isGrouped":true})");
    ASSERT_TRUE(noList.isSuccess());
    EXPECT_TRUE(noList.value().conditions.empty());
    EXPECT_EQ(log.messages().size(), 4u);

    // Inside a leniently read field the report still says what failed.
    const auto held = decode<Holder>(R"({"condition":)" + group("and", true, badMember) + "}");
    ASSERT_TRUE(held.isSuccess());
    EXPECT_TRUE(held.value().condition.conditions.empty());
    ASSERT_EQ(log.messages().size(), 5u);
    EXPECT_EQ(log.messages()[4],
        log.messages()[0].substr(0, log.messages()[0].find("[1]"))
            + "[0].type: " + "Cannot initialize from invalid raw value 2.");
}

TEST(ConditionRecords, GroupFailsWithoutJoinerOrFlag)
{
    testsupport::LogCapture log;
    for (const auto* text :
        {R"({"joiner":"and","conditions":[]})", R"({"joiner":"xor","isGrouped":true,"conditions":[]})",
            R"({"isGrouped":true,"conditions":[]})", R"({"joiner":"and","isGrouped":"yes","conditions":[]})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(decode<CompositeCondition>(text).isFailure());
    }
    EXPECT_TRUE(log.messages().empty());
}

TEST(ConditionRecords, FlattensDepthFirst)
{
    const Condition a = geo("A");
    const Condition b = geo("B");
    const Condition c = geo("C");
    const ConditionExpression value = CompositeCondition(ConditionJoiner::and_, {a, b.or_(c)});
    EXPECT_EQ(flattenedConditions(value), (std::vector<Condition>{a, b, c}));
    EXPECT_EQ(flattenedConditions(a), std::vector<Condition>{a});
    EXPECT_TRUE(value.containsCondition(ConditionType::geo));
    EXPECT_FALSE(value.containsCondition(ConditionType::orientation));
    EXPECT_FALSE(CompositeCondition().containsCondition(ConditionType::geo));
}

TEST(ConditionRecords, ComparatorsCompareAndMatch)
{
    EXPECT_FALSE(compare(C::lessThan, true, true));
    EXPECT_FALSE(compare(C::lessThan, false, true));
    EXPECT_FALSE(compare(C::greaterThan, true, false));
    EXPECT_TRUE(compare(C::lessThanOrEqualTo, false, true));
    EXPECT_TRUE(compare(C::greaterThanOrEqualTo, true, false));
    EXPECT_TRUE(compare(C::notEqualTo, false, true));
    EXPECT_TRUE(compare(C::lessThan, 1, 2));
    EXPECT_FALSE(compare(C::isAnyOf, 1, 1));

    const std::vector<std::string> list{"a", "b"};
    EXPECT_TRUE(matches(C::isAnyOf, std::string("b"), list));
    EXPECT_FALSE(matches(C::isNoneOf, std::string("b"), list));
    EXPECT_FALSE(matches(C::equalTo, std::string("b"), list));

    EXPECT_EQ(orderingComparators[3], C::lessThanOrEqualTo);
    EXPECT_EQ(orderingComparators[4], C::greaterThan);
    EXPECT_EQ(expression(C::greaterThanOrEqualTo), ">=");
    EXPECT_EQ(displayText(C::isCurrentDevice), "is current device");
    EXPECT_EQ(expression(C::none), "");
}

TEST(ConditionRecords, DeepNestingIsBoundedByTheReader)
{
    // Each group level costs three JSON levels (group, list, member object).
    const auto nested = [](int levels) {
        std::string text = group("and", true, member(0, anyCondition));
        for (int i = 1; i < levels; ++i)
            text = group("and", true, member(1, text));
        return text;
    };
    const auto deep = decode<CompositeCondition>(nested(150));
    ASSERT_TRUE(deep.isSuccess());
    auto provider = testsupport::FixedContentProvider::make();
    EXPECT_TRUE(deep.value().evaluate(*provider));
    EXPECT_EQ(deep.value().expression().size(), 150u * 2 + 4);
    EXPECT_EQ(json(deep.value()), nested(150));

    const auto tooDeep = decode<CompositeCondition>(nested(200));
    ASSERT_TRUE(tooDeep.isFailure());
    EXPECT_EQ(tooDeep.error().kind, foundation::coding::CodingError::Kind::dataCorrupted);
}
