#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "foundation/utilities/OptionalError.h"
#include "foundation/utilities/PeekableIterator.h"
#include "foundation/utilities/TextOperations.h"
#include "foundation/utilities/Timestamp.h"
#include "foundation/utilities/Transformable.h"
#include "foundation/utilities/Trie.h"
#include "platform/time/Clock.h"

using namespace foundation;

TEST(SmallUtilities, OptionalToResult)
{
    bool called = false;
    const auto absent = toResult(std::optional<int>{}, [&](int v) {
        called = true;
        return Result<int, OptionalError>::success(v);
    });
    EXPECT_FALSE(called);
    EXPECT_EQ(absent.error(), OptionalError::noValue);
    EXPECT_EQ(
        toResult(std::optional<int>{2}, [](int v) { return Result<int, OptionalError>::success(v * 2); }).value(), 4);
}

TEST(SmallUtilities, PeekableIteratorLooksAheadWithoutMoving)
{
    const std::vector<int> values{1, 2, 3};
    PeekableIterator iterator(values);
    EXPECT_EQ(iterator.peek(), 1);
    EXPECT_EQ(iterator.peek(), 1);
    EXPECT_EQ(iterator.next(), 1);
    iterator.skip();
    EXPECT_EQ(iterator.next(), 3);
    EXPECT_EQ(iterator.peek(), std::nullopt);
    EXPECT_EQ(iterator.next(), std::nullopt);
}

TEST(SmallUtilities, TimestampArithmetic)
{
    EXPECT_EQ(Timestamp(12.9).milliseconds(), 12000u);
    EXPECT_EQ(Timestamp::days(2), 172800);
    EXPECT_EQ(Timestamp::hours(1), 3600);
    EXPECT_EQ(Timestamp::minutes(-2), -120);
    EXPECT_LT(Timestamp(1), Timestamp(1) + Timestamp::seconds(1));
    EXPECT_EQ(Timestamp(10) - 4, Timestamp(6));
    EXPECT_EQ(Timestamp(1714571112.5).description(), "2024-05-01 13:45:12 +0000");

    platform::ManualClock clock(platform::Clock::WallTime(std::chrono::seconds(1000)));
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(Timestamp().timestamp, 1000);
}

TEST(SmallUtilities, TransformableGivesAResultForOptionalOutcomes)
{
    struct Size : Transformable<Size> {
        int width = 3;
    };
    const Size size;
    EXPECT_EQ(size.transform([](const Size& s) { return s.width * 2; }), 6);
    EXPECT_EQ(size.transformOrThrow([](const Size& s) { return std::optional<int>(s.width); }).value(), 3);
    EXPECT_EQ(size.transformOrThrow([](const Size&) { return std::optional<int>(); }).error(),
        TransformError::notTransformable);
}

TEST(SmallUtilities, TrieInsertsVisitsAndLooksUp)
{
    Trie<char, int> trie;
    const auto key = [](std::string_view text) { return std::span<const char>(text.data(), text.size()); };
    EXPECT_FALSE(trie.insert(1, key("xy")));
    // The node for "x", made without a value, takes the value and keeps its child.
    EXPECT_FALSE(trie.insert(2, key("x")));
    EXPECT_EQ(trie.insert(3, key("x")), TrieError::duplicateValue);
    EXPECT_EQ(description(TrieError::duplicateValue), "Trying to insert a duplicate value");
    EXPECT_FALSE(trie.insert(4, key("")));
    EXPECT_FALSE(trie.insert(5, key("ab")));

    EXPECT_EQ(trie.value(key("x")), 2);
    EXPECT_EQ(trie.value(key("xy")), 1);
    EXPECT_EQ(trie.value(key("a")), std::nullopt);
    EXPECT_EQ(trie.value(key("xz")), std::nullopt);
    EXPECT_EQ(trie.value(key("")), std::nullopt);

    // Every node once, each before its children; the start node without a key element.
    std::vector<std::string> visits;
    std::string order;
    trie.visit([&](const char* element, const std::optional<int>& value) {
        const std::string name = element ? std::string(1, *element) : std::string("root");
        order += name;
        visits.push_back(name + (value ? std::to_string(*value) : ""));
    });
    EXPECT_TRUE(order.starts_with("root"));
    EXPECT_LT(order.find('x'), order.find('y'));
    EXPECT_LT(order.find('a'), order.find('b'));
    std::sort(visits.begin() + 1, visits.end());
    EXPECT_EQ(visits, (std::vector<std::string>{"root", "a", "b5", "x2", "y1"}));

    // A loose walk: any key element leads to the first child.
    const auto firstChild
        = [](const Trie<char, int>& node, const char&, std::span<const char>) -> const Trie<char, int>* {
        return node.children().empty() ? nullptr : &node.children().begin()->second;
    };
    EXPECT_TRUE(trie.value(key("??"), firstChild).has_value());
}

TEST(SmallUtilities, TextOffsets)
{
    const std::string text = "a😀é b";
    EXPECT_EQ(position(text, "é"), 2u);
    EXPECT_EQ(utf16Offset(text, "é"), 3u);
    EXPECT_EQ(position(text, "z"), std::nullopt);
    EXPECT_EQ(position("cafe\u0301", "\u00e9"), 3u); // canonically the same character
    EXPECT_EQ(character(text, 1), "😀");
    EXPECT_EQ(substring(text, 1, 3), "😀é");
    EXPECT_EQ(substringClosed(text, 1, 3), "😀é ");
    EXPECT_EQ(substring(text, 3, 99), " b");
    EXPECT_EQ(character(text, 99), "");
}

TEST(SmallUtilities, NumericAndAlphanumericChecks)
{
    struct Case {
        std::string_view text;
        bool numeric;
        bool alphanumeric;
    };
    const Case cases[] = {
        {"-12", true, false}, {"3.5", true, false}, {"3,5", true, false}, {"1.", false, false}, {".5", false, false},
        {"abc1.5", true, false}, {"abc123", false, true}, {"", false, false},
        {"١٢٣", true, true}, // Arabic-Indic digits are digits and numbers
        {"12\n", true, false}, // "$" also matches before a final line break
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(isNumeric(testCase.text), testCase.numeric) << testCase.text;
        EXPECT_EQ(isAlphanumeric(testCase.text), testCase.alphanumeric) << testCase.text;
    }
}

TEST(SmallUtilities, PatternMatchIsARegularExpressionSearch)
{
    EXPECT_TRUE(patternMatches("cdnUrl", "cdnUrl"));
    EXPECT_TRUE(patternMatches("cdnUrl", "Url"));
    EXPECT_TRUE(patternMatches("vodFileName", "Name"));
    EXPECT_FALSE(patternMatches("cdnUrl", "["));
    EXPECT_FALSE(patternMatches("cdnUrl", "^Url"));
    // A pattern that backtracks without end is cut off instead of stalling the caller.
    EXPECT_FALSE(patternMatches(std::string(40, 'a') + "!", "(a+)+$x"));
}
