#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/OutOfLine.h"

using foundation::OutOfLine;

TEST(OutOfLine, HoldsAndComparesAsAnOptionalDoes)
{
    OutOfLine<std::string> text;
    EXPECT_FALSE(text);
    EXPECT_EQ(text, std::nullopt);
    EXPECT_EQ(text, std::optional<std::string>());
    EXPECT_EQ(text.value_or("none"), "none");
    EXPECT_THROW(text.value(), std::bad_optional_access);

    text = "poster.png";
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text, "poster.png");
    EXPECT_EQ(text, std::optional<std::string>("poster.png"));
    EXPECT_NE(text, std::optional<std::string>("other.png"));
    EXPECT_NE(text, std::nullopt);
    EXPECT_EQ(text->size(), 10u);
    EXPECT_EQ(std::optional<std::string>(text), "poster.png");

    text = std::optional<std::string>();
    EXPECT_FALSE(text);
    text.emplace(3, 'x');
    EXPECT_EQ(*text, "xxx");
    text.reset();
    EXPECT_EQ(text, OutOfLine<std::string>());
}

TEST(OutOfLine, CopiesAreDeepAndMovesLeaveTheSourceEmpty)
{
    OutOfLine<std::vector<int>> list(std::vector<int>{1, 2});
    auto copy = list;
    copy->push_back(3);
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(copy->size(), 3u);
    EXPECT_NE(copy, list);

    copy = list;
    EXPECT_EQ(copy, list);
    EXPECT_NE(&*copy, &*list);
    const auto& itself = copy;
    copy = itself;
    EXPECT_EQ(copy, list);

    auto moved = std::move(copy);
    EXPECT_EQ(moved, list);
    EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move): a moved-from one is empty

    OutOfLine<std::vector<int>> none;
    moved = none;
    EXPECT_FALSE(moved);
    EXPECT_EQ(std::hash<OutOfLine<std::string>>{}(OutOfLine<std::string>("a")), std::hash<std::string>{}("a"));
}
