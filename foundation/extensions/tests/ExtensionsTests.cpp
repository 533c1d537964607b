#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <tsl/ordered_map.h>

#include "foundation/core/Result.h"
#include "foundation/extensions/Characters.h"
#include "foundation/extensions/CollectionExtensions.h"
#include "foundation/extensions/DictionaryExtensions.h"
#include "foundation/extensions/OptionalExtensions.h"
#include "foundation/extensions/StringExtensions.h"
#include "foundation/extensions/TolvarSortDescriptor.h"
#include "platform/dispatch/DispatchData.h"

using namespace foundation;

TEST(StringExtensions, ReadsHexColours)
{
    struct Case {
        std::string_view text;
        RGBAComponents expected;
    };
    const Case cases[] = {
        {"#ff000080", {1, 0, 0, 128 / 255.0}},
        {"#f00", {1, 0, 0, 1}},
        {"#f00f", {1, 0, 0, 1}},
        {"#00ff00", {0, 1, 0, 1}},
        {"#1A2b3C", {0x1A / 255.0, 0x2B / 255.0, 0x3C / 255.0, 1}},
        // Reading stops at the first non-hex digit: 0x12345 over eight digits.
        {"#12345g", {0, 1 / 255.0, 0x23 / 255.0, 0x45 / 255.0}},
        {"#zzz", {0, 0, 0, 0}},
    };
    for (const auto& testCase : cases) {
        const auto result = rgbaComponents(testCase.text);
        ASSERT_TRUE(result.isSuccess()) << testCase.text;
        EXPECT_EQ(result.value(), testCase.expected) << testCase.text;
    }
    // "#" with a combining mark is another character than "#".
    for (const std::string_view bad :
        {"ff0000", "#", "#12345", "#1234567", "", "#ff0000801", " #fff", "#\u0301abc", "#\u20e3fff"}) {
        const auto result = rgbaComponents(bad);
        ASSERT_TRUE(result.isFailure()) << bad;
        EXPECT_EQ(result.error(), ColorError::invalidHexString(std::string(bad)));
    }
}

TEST(StringExtensions, SplitsLinesAndWords)
{
    EXPECT_EQ(lines("a\nb\r\nc\u2028d"), (std::vector<std::string>{"a", "b", "", "c", "d"}));
    EXPECT_EQ(lines(""), (std::vector<std::string>{""}));
    EXPECT_EQ(words("Hello, world! It's 3.5 o'clock — naïve café."),
        (std::vector<std::string>{"Hello", "world", "It's", "3.5", "o'clock", "naïve", "café"}));
    EXPECT_TRUE(words(" ,. ").empty());
}

TEST(StringExtensions, TrimsCountsAndReplaces)
{
    EXPECT_EQ(droppingHexPrefix("0xff"), "ff");
    EXPECT_EQ(droppingHexPrefix("0Xff"), "0Xff");
    EXPECT_EQ(removingPrefix("prefix-rest", "prefix-"), "rest");
    EXPECT_EQ(removingPrefix("rest", "prefix"), "rest");
    EXPECT_EQ(removingPrefix("e\u0301tat", "\u00e9"), "tat");
    EXPECT_EQ(removingPrefix("e\u0301t\u00e9", "e"),
        "e\u0301t\u00e9"); // "e" is no prefix of "é" written with a combining accent
    EXPECT_EQ(trimmed("\t  text \n", CharacterSet::whitespacesAndNewlines()), "text");
    EXPECT_EQ(trimmed("xxaxx", CharacterSet::characters("x")), "a");
    EXPECT_EQ(trimmed(" \xff\u00a0", CharacterSet::whitespaces()), "\xff"); // bytes that are no UTF-8 are kept
    EXPECT_EQ(lines("\xff\n"), (std::vector<std::string>{"\xff", ""}));

    EXPECT_EQ(occurrences("aaaa", "aa"), 2u);
    EXPECT_EQ(occurrences("", "aa"), 0u);
    EXPECT_EQ(occurrences("abc", ""), 0u);
    EXPECT_EQ(occurrences("Abab", "ab"), 1u);

    std::string text = "  café";
    EXPECT_EQ(trimLeading(text, [](std::string_view c) { return c == " "; }), 2u);
    EXPECT_EQ(text, "café");
    EXPECT_EQ(trimTrailing(text, [](std::string_view c) { return c != "c"; }), 3u);
    EXPECT_EQ(text, "c");
    text = "🇫🇷é";
    EXPECT_EQ(trimLeading(text, [](std::string_view) { return true; }), 2u);
    EXPECT_EQ(text, "");

    EXPECT_EQ(keepingCharacters("a1b2", [](std::string_view c) { return c >= "0" && c <= "9"; }), "12");
    EXPECT_TRUE(containsOnlyCharacters("cafe", "a", "f"));
    EXPECT_FALSE(containsOnlyCharacters("cafes", "a", "f"));
    EXPECT_TRUE(containsOnlyCharacters("", "a", "f"));
    // Characters compare canonically: a decomposed "é" is as far outside a–f as a precomposed one.
    EXPECT_FALSE(containsOnlyCharacters("cafe\u0301", "a", "f"));
    EXPECT_FALSE(containsOnlyCharacters("caf\u00e9", "a", "f"));
    EXPECT_EQ(characterSlice("a🇫🇷é"), (std::vector<std::string>{"a", "🇫🇷", "é"}));

    const tsl::ordered_map<std::string, std::string> names{{"name", "Ann"}, {"greeting", "Hi {name}"}};
    EXPECT_EQ(replacingPlaceholders("Hi {name}, {name}! {missing}", names), "Hi Ann, Ann! {missing}");
    EXPECT_EQ(replacingPlaceholders("{greeting}", names), "Hi {name}"); // each replacement works on the previous result
    EXPECT_EQ(replacingOccurrences("aaa", "aa", "b"), "ba"); // left to right, no overlaps
    EXPECT_EQ(replacingOccurrences("a-a", "a", "aa"), "aa-aa"); // inserted text is not searched again
    EXPECT_EQ(replacingOccurrences("abc", "", "x"), "abc");
}

TEST(StringExtensions, ComparesTextsCanonically)
{
    EXPECT_TRUE(canonicallyEqual("caf\u00e9", "cafe\u0301"));
    EXPECT_FALSE(canonicallyEqual("Cafe", "cafe"));
    EXPECT_FALSE(canonicallyEqual("cafe", "cafe\u0301"));

    EXPECT_TRUE(hasCharacterPrefix("tavrel.book", "tavrel."));
    EXPECT_TRUE(hasCharacterPrefix("caf\u00e9.x", "cafe\u0301."));
    EXPECT_TRUE(hasCharacterPrefix("abc", ""));
    // A prefix must end where a character of the text ends.
    EXPECT_FALSE(hasCharacterPrefix("cafe\u0301", "cafe"));
    EXPECT_FALSE(hasCharacterPrefix("a\r\nb", "a\r"));
    EXPECT_FALSE(hasCharacterPrefix("ab", "abc"));

    EXPECT_EQ(lowercased("Tavrelbook.PRO"), "tavrelbook.pro");
    EXPECT_EQ(lowercased("\u00c9COLE \u0130"), "\u00e9cole i\u0307");
}

TEST(StringExtensions, ConvertsDispatchData)
{
    auto data = dispatchData("abc");
    data.append(platform::DispatchData(std::string_view("\xc3\xa9")));
    data.append(platform::DispatchData(std::string_view("def")));
    EXPECT_EQ(data.byteCount(), 8u);
    EXPECT_EQ(asciiString(data), "abcdef");
    EXPECT_EQ(asciiString(platform::DispatchData()), "");
}

TEST(DictionaryExtensions, FollowsKeyPathsAndMerges)
{
    using AnyMap = std::map<std::string, std::any>;
    const AnyMap map{{"a", AnyMap{{"b", 1}}}, {"n", 5}};
    EXPECT_EQ(std::any_cast<int>(*value(map, "a.b")), 1);
    EXPECT_EQ(value(map, "a.c"), nullptr);
    EXPECT_EQ(std::any_cast<int>(*value(map, "n.x.y")), 5);
    EXPECT_EQ(value(map, "z"), nullptr);

    std::map<std::string, int> headers{{"a", 1}, {"b", 2}};
    const std::unordered_map<std::string, int> other{{"b", 20}, {"c", 30}};
    const auto copy = updating(headers, other);
    EXPECT_EQ(headers, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(copy, (std::map<std::string, int>{{"a", 1}, {"b", 20}, {"c", 30}}));
    update(headers, other);
    EXPECT_EQ(headers, copy);

    using Ordered = tsl::ordered_map<std::string, int>;
    const auto rekeyed = mapKeysAndValues<Ordered>(Ordered{{"x", 1}, {"y", 2}},
        [](const std::string&, int value) { return std::pair<std::string, int>("same", value * 10); });
    EXPECT_EQ(rekeyed, (Ordered{{"same", 20}}));
    EXPECT_EQ(filtered(headers, [](const std::string&, int value) { return value > 10; }),
        (std::map<std::string, int>{{"b", 20}, {"c", 30}}));
    EXPECT_EQ(keys(Ordered{{"x", 1}, {"y", 2}, {"z", 1}}, 1), (std::vector<std::string>{"x", "z"}));
    const std::vector<std::pair<std::string, int>> pairs{{"k", 1}, {"k", 2}};
    EXPECT_EQ((dictionaryFromPairs<std::map<std::string, int>>(pairs)), (std::map<std::string, int>{{"k", 2}}));
}

TEST(OptionalAndResultExtensions, CallExactlyOneSide)
{
    std::string calls;
    whenPresent(
        std::optional<int>(3), [&](int v) { calls += "present" + std::to_string(v); }, [&] { calls += "absent"; });
    whenPresent(
        std::optional<int>(), [&](int) { calls += "present"; }, [&] { calls += "+absent"; });
    EXPECT_EQ(calls, "present3+absent");

    using R = Result<int, std::string>;
    std::string seen;
    const auto success
        = R::success(4).onSuccess([&](int v) { seen += std::to_string(v); }).onFailure([&](const std::string&) {
              seen += "failure";
          });
    EXPECT_EQ(seen, "4");
    EXPECT_EQ(success.successValue(), 4);
    EXPECT_EQ(success.failureError(), std::nullopt);
    const auto failure = R::failure("e").onFailure([&](const std::string& e) { seen += e; });
    EXPECT_EQ(seen, "4e");
    EXPECT_EQ(failure.successValue(), std::nullopt);
    EXPECT_EQ(failure.failureError(), "e");
}

TEST(CollectionExtensions, RemovesSearchesAndGroups)
{
    std::vector<int> values{1, 2, 1};
    remove(values, 1);
    EXPECT_EQ(values, (std::vector<int>{2, 1}));
    std::vector<int> empty;
    remove(empty, 1);
    EXPECT_TRUE(empty.empty());

    const std::vector<int> numbers{1, 2, 3, 4};
    EXPECT_EQ(firstMatch(numbers, [](int v) { return v > 2; }), 3);
    EXPECT_EQ(firstMatch(numbers, [](int v) { return v > 9; }), std::nullopt);
    const auto enumerated = firstEnumerated(numbers, [](int v) { return v % 2 == 0; });
    ASSERT_TRUE(enumerated);
    EXPECT_EQ(enumerated->offset, 1u);
    EXPECT_EQ(enumerated->element, 2);

    const auto byParity = grouped(numbers, [](int v) { return v % 2 == 0 ? "even" : "odd"; });
    EXPECT_EQ(byParity.at("even"), (std::vector<int>{2, 4}));
    EXPECT_EQ(byParity.at("odd"), (std::vector<int>{1, 3}));
    EXPECT_EQ(byParity.begin()->first, std::string("odd")); // keys in order of first appearance

    const auto withDefault = grouped(
        numbers, [](int v) { return v == 2 ? std::optional<std::string>("two") : std::nullopt; }, std::string("other"));
    EXPECT_EQ(withDefault.at("two"), (std::vector<int>{2}));
    EXPECT_EQ(withDefault.at("other"), (std::vector<int>{1, 3, 4}));

    EXPECT_EQ(
        splitOnce(std::vector<int>{1, 0, 2, 0, 3}, 0), (std::pair<std::vector<int>, std::vector<int>>{{1}, {2, 0, 3}}));
    EXPECT_EQ(splitOnce(std::vector<int>{0, 5}, 0), (std::pair<std::vector<int>, std::vector<int>>{{}, {5}}));

    const std::vector<int> single{7};
    const auto headTail = headAndTail(single);
    ASSERT_TRUE(headTail);
    EXPECT_EQ(headTail->first, 7);
    EXPECT_TRUE(headTail->second.empty());
    EXPECT_FALSE(headAndTail(empty));
}

TEST(CollectionExtensions, CutsIntoChunks)
{
    using Chunks = std::vector<std::vector<int>>;
    const std::vector<int> five{1, 2, 3, 4, 5};
    EXPECT_EQ(chunked(five, 2), (Chunks{{1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(chunked(five, 5), (Chunks{{1, 2, 3, 4, 5}}));
    EXPECT_EQ(chunked(five, 9), (Chunks{{1, 2, 3, 4, 5}}));
    EXPECT_TRUE(chunked(five, 0).empty());
    EXPECT_TRUE(chunked(five, -1).empty());
    EXPECT_TRUE(chunked(std::vector<int>{}, 2).empty());
}

TEST(CollectionExtensions, SortsByDescriptorsInOrder)
{
    struct Person {
        std::string name;
        int age;
        bool operator==(const Person&) const = default;
    };
    const std::vector<TolvarSortDescriptor<Person>> descriptors{
        {[](const Person& a, const Person& b) { return a.name <=> b.name; }, true},
        {[](const Person& a, const Person& b) { return a.age <=> b.age; }, false},
    };
    const std::vector<Person> people{{"Bo", 30}, {"Al", 20}, {"Bo", 40}, {"Al", 25}};
    EXPECT_EQ(sorted(people, descriptors), (std::vector<Person>{{"Al", 25}, {"Al", 20}, {"Bo", 40}, {"Bo", 30}}));
    EXPECT_FALSE(isOrderedBefore(people[0], people[1], {}));
}
