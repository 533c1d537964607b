#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include <boost/json/parse.hpp>

#include "foundation/json/JSON.h"
#include "foundation/json/JSONSerializable.h"
#include "foundation/json/JSONWriter.h"

using namespace foundation;

namespace {
boost::json::value parsed(std::string_view text)
{
    return boost::json::parse(text);
}
} // namespace

TEST(JSON, ReadsFragmentsAndRefusesBrokenText)
{
    EXPECT_EQ(JSON::object("42"), boost::json::value(42));
    EXPECT_EQ(JSON::object(R"("text")"), boost::json::value("text"));
    EXPECT_EQ(JSON::object("null"), boost::json::value(nullptr));
    for (const auto bad : {R"({"a":)", "", "[1,]", "\"\xff\""})
        EXPECT_FALSE(JSON::object(bad)) << bad;
    const std::vector<std::uint8_t> bytes{'[', '1', ']'};
    EXPECT_EQ(JSON::object(std::span<const std::uint8_t>(bytes)), parsed("[1]"));
}

TEST(JSON, WritesOnlyListsAndObjectsWithFiniteNumbers)
{
    EXPECT_EQ(JSON::string(parsed(R"({"a":[1,2.5,"x\n",true,null]})")), R"({"a":[1,2.5,"x\n",true,null]})");
    EXPECT_EQ(JSON::prettyString(parsed(R"({"a":[1],"b":{}})")), "{\n  \"a\" : [\n    1\n  ],\n  \"b\" : {}\n}");
    EXPECT_FALSE(JSON::string(boost::json::value("bare text")));
    EXPECT_FALSE(JSON::string(boost::json::value(3)));
    EXPECT_FALSE(JSON::string(boost::json::array{1.0, std::numeric_limits<double>::infinity()}));
    EXPECT_FALSE(JSON::prettyString(boost::json::object{{"n", std::nan("")}}));
}

TEST(JSON, WriterFormsNumbersAndEscapesText)
{
    const boost::json::array values{3.0, -0.5, 1e20, 123456789012345678.0, std::int64_t{-7},
        std::uint64_t{18446744073709551615u}, "quote\" back\\ tab\t ctl\x01 é"};
    EXPECT_EQ(JSONWriter::write(values),
        R"([3,-0.5,1e+20,123456789012345680,-7,18446744073709551615,"quote\" back\\ tab\t ctl\u0001 é"])");
    EXPECT_EQ(JSONWriter::write(parsed(R"({"b":{"d":1,"c":2},"a":[]})"), {.sortedKeys = true}),
        R"({"a":[],"b":{"c":2,"d":1}})");
    // Text cut inside a character is written readable: the broken bytes become U+FFFD.
    const auto cut = JSONWriter::write(boost::json::array{std::string("caf\xC3"), std::string("\xFF ok")});
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, "[\"caf\xEF\xBF\xBD\",\"\xEF\xBF\xBD ok\"]");
    EXPECT_NO_THROW((void)boost::json::parse(*cut));

    // What readers refuse is not written: nesting deeper than 512 levels.
    auto nested = [](int levels) {
        boost::json::value value = 1;
        for (int i = 0; i < levels; ++i) {
            value = boost::json::array{value};
        }
        return value;
    };
    EXPECT_TRUE(JSONWriter::write(nested(512)));
    EXPECT_FALSE(JSONWriter::write(nested(600)));
}

TEST(JSON, RemovesAndRedactsKeysAtEveryDepth)
{
    const auto value = parsed(R"({"a":{"b":1,"c":[{"b":2,"d":3},{"b":{"x":1},"d":4}]},"token":{"secret":"s"}})");
    EXPECT_EQ(JSON::removing({"b"}, value), parsed(R"({"a":{"c":[{"d":3},{"d":4}]},"token":{"secret":"s"}})"));
    EXPECT_EQ(JSON::redacting({"b", "token"}, value, "<redacted>"),
        parsed(
            R"({"a":{"b":"<redacted>","c":[{"b":"<redacted>","d":3},{"b":"<redacted>","d":4}]},"token":"<redacted>"})"));
    EXPECT_EQ(JSON::removing({"B"}, value), value);
    EXPECT_EQ(JSON::removing({"b"}, boost::json::value(5)), boost::json::value(5));
}

TEST(JSON, FollowsDottedKeyPaths)
{
    const auto object = parsed(R"({"a":{"b":1,"n":{"deep":true}},"x.y":2})").as_object();
    struct Case {
        std::string_view path;
        std::optional<boost::json::value> expected;
    };
    const Case cases[] = {
        {"a.b", boost::json::value(1)},
        {"a.c", std::nullopt},
        {"a.b.c", boost::json::value(1)}, // a number ends the walk even though components remain
        {"a.n.deep", boost::json::value(true)},
        {"x.y", std::nullopt}, // components are split at every dot
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto* found = JSON::value(object, testCase.path);
        if (testCase.expected)
            EXPECT_TRUE(found && *found == *testCase.expected) << testCase.path;
        else
            EXPECT_EQ(found, nullptr) << testCase.path;
    }
}

TEST(JSONSerializable, MakesGenericValuesFromTypedOnes)
{
    const JSONArray array{
        1, "two", 3.5, true, std::optional<int>{}, std::vector<int>{4, 5}, JSONDictionary{{"k", "v"}}};
    const auto object = array.jsonObject();
    ASSERT_TRUE(object.isSuccess());
    EXPECT_EQ(object.value(), parsed(R"([1,"two",3.5,true,null,[4,5],{"k":"v"}])"));

    // A key given twice keeps the later value.
    const JSONDictionary dictionary{{"a", 1}, {"b", 2}, {"a", 3}};
    EXPECT_EQ(dictionary.jsonObject().value(), parsed(R"({"a":3,"b":2})"));

    // Numbers JSON cannot represent are not serializable, wherever they sit.
    const JSONArray withNaN{1, JSONDictionary{{"x", std::nan("")}}};
    EXPECT_EQ(withNaN.jsonObject().error(), JSONSerializationError::notSerializable);
    EXPECT_TRUE(JSONRoot::array(withNaN).jsonData().isFailure());
}

TEST(JSONSerializable, WritesRootsListsAndMapsAsCompactJSON)
{
    EXPECT_EQ(JSONRoot::dictionary({{"list", JSONArray{1, 2}}, {"name", "x"}}).jsonData().value(),
        R"({"list":[1,2],"name":"x"})");
    EXPECT_EQ(jsonData(std::vector<std::string>{"a", "b"}).value(), R"(["a","b"])");
    // Keys are written as their text; 1 and "1" collide and the later one stays.
    const std::map<int, bool> byNumber{{1, true}, {20, false}};
    EXPECT_EQ(jsonData(byNumber).value(), R"({"1":true,"20":false})");
    EXPECT_TRUE(jsonData(std::vector<double>{std::numeric_limits<double>::infinity()}).isFailure());
}

TEST(JSON, NumbersReadBackExactlyAndOnlyFiniteOnesAreRead)
{
    // Boost.JSON on its own reads a share of shortest-form numbers one unit off.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> distribution(0, 1000);
    boost::json::array values;
    for (int i = 0; i < 2000; ++i)
        values.push_back(distribution(random));
    const auto text = JSON::string(values);
    ASSERT_TRUE(text);
    const auto read = JSON::object(*text);
    ASSERT_TRUE(read);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(read->as_array()[i].to_number<double>(), values[i].get_double()) << i;

    // Negative zero keeps its sign; a bare "-0" would read as the integer 0.
    EXPECT_EQ(JSON::string(boost::json::array{-0.0}), "[-0.0]");
    EXPECT_TRUE(std::signbit(JSON::object("[-0.0]")->as_array()[0].as_double()));

    // An infinity could never be written back: such text is not read.
    for (const auto bad : {"5e308", R"({"a":[1,-1e400]})"})
        EXPECT_FALSE(JSON::object(bad)) << bad;
    EXPECT_TRUE(JSON::object("1e-400")); // underflow reads as zero
}

TEST(JSON, DeepValuesBuiltInCodeAreRefusedWithoutExhaustingTheStack)
{
    // 512 nested lists read back; 513 do not, so they are not written, even empty.
    auto nested = [](int levels) {
        boost::json::value value = boost::json::array();
        for (int i = 1; i < levels; ++i)
            value = boost::json::array{value};
        return value;
    };
    EXPECT_TRUE(JSON::object(*JSONWriter::write(nested(512))));
    EXPECT_FALSE(JSONWriter::write(nested(513)));
    EXPECT_FALSE(JSON::object(std::string(513, '[') + std::string(513, ']')));

    // Made and taken apart without recursion.
    boost::json::value deep = boost::json::array();
    std::vector<boost::json::array*> levels{&deep.as_array()};
    for (int i = 0; i < 10'000; ++i)
        levels.push_back(
            &levels.back()->emplace_back(boost::json::object{{"a", boost::json::array()}}).as_object()["a"].as_array());
    EXPECT_FALSE(JSON::string(deep));
    EXPECT_FALSE(JSON::isValidJSONObject(deep));
    EXPECT_FALSE(JSONWriter::write(deep));
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        (*level)->clear();
}

TEST(JSON, DuplicateKeysKeepTheLastValueAndLoneSurrogatesAreRefused)
{
    EXPECT_EQ(JSON::object(R"({"a":1,"b":2,"a":3})"), parsed(R"({"a":3,"b":2})"));
    for (const auto bad : {R"(["\ud800"])", R"(["\udc00x"])", R"(["\ud800\u0041"])"})
        EXPECT_FALSE(JSON::object(bad)) << bad;
    EXPECT_EQ(JSON::object(R"(["\ud83d\ude00"])"), parsed("[\"\xF0\x9F\x98\x80\"]"));
}
