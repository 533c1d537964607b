#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/text/LruCache.h"
#include "viewengine/text/StringOperations.h"

using namespace vitrane::ui;

TEST(TokenBindingTests, ReplacesTokensInOrder)
{
    testsupport::FixedContent content;
    content.texts = {{"name", "<b>Ann</b> Lee"}, {"other", "Bob"}, {"empty", ""}};
    testsupport::FixedContentProvider provider(content);
    ViewData node;
    const auto replace = [&](std::vector<StringTokenBinding> bindings, const std::string& text, bool plain = true) {
        return replacingTokenBindings(bindings, text, node, provider, plain);
    };
    EXPECT_EQ(replace({{"${n}", "name"}}, "Hi ${n}, ${n}!"), "Hi Ann Lee, Ann Lee!");
    EXPECT_EQ(replace({{"${n}", "name"}}, "Hi ${n}", false), "Hi <b>Ann</b> Lee");
    EXPECT_EQ(replace({{"${n}", "name"}, {"${n}", "other"}}, "${n}"), "Ann Lee"); // the first took every one
    EXPECT_EQ(replace({{"${x}", "name"}}, "unchanged"), "unchanged");
    EXPECT_EQ(replace({{"${e}", "empty"}, {"", "other"}}, "a${e}b"), "ab");
    EXPECT_EQ(replace({{"${a}", "ref"}, {"${r}", "other"}}, "${a}"), ""); // unbound: the token goes
    EXPECT_EQ(plainText(provider, "name", node), "Ann Lee");
    EXPECT_EQ(plainText(provider, "empty", node), "");
}

TEST(StringOperationsTests, SplitAndAllMatches)
{
    EXPECT_EQ(StringOperations::split("12ab3cd45", "[0-9]+").value(), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(StringOperations::split("abc", "").value(), std::vector<std::string>{});
    EXPECT_EQ(
        StringOperations::allMatches("a1b22c333", "[0-9]+").value(), (std::vector<std::string>{"1", "22", "333"}));
    EXPECT_EQ(StringOperations::allMatches("ABC", "b").value(), std::vector<std::string>{}); // case-sensitive
    EXPECT_TRUE(StringOperations::split("x", "(").isFailure());

    // An invalid pattern is an error every time: nothing was cached.
    EXPECT_TRUE(StringOperations::allMatches("x", "[a-").isFailure());
    EXPECT_TRUE(StringOperations::allMatches("x", "[a-").isFailure());

    // Inputs that would share one joined key stay apart.
    EXPECT_EQ(StringOperations::allMatches("a-b", "c").value(), std::vector<std::string>{});
    EXPECT_EQ(StringOperations::allMatches("a", "b-c").value(), std::vector<std::string>{});
    EXPECT_EQ(StringOperations::allMatches("a-", "b").value(), std::vector<std::string>{});
    EXPECT_EQ(StringOperations::allMatches("a", "-b").value(), std::vector<std::string>{});
    EXPECT_EQ(StringOperations::allMatches("a-b", "-b").value(), std::vector<std::string>{"-b"});

    // Catastrophic backtracking runs out of time instead of stalling the main thread.
    const std::string hostile(40, 'a');
    EXPECT_TRUE(StringOperations::allMatches(hostile + "!", "(a+)+$").isFailure());
}

TEST(StringOperationsTests, NamedCaptures)
{
    const std::string pattern = R"((?<amount>[0-9]+(\.[0-9]+)?) (?<currency>[A-Z]{3}))";
    const auto all = StringOperations::namedCaptures("Total: 12.50 EUR", pattern, {}, true);
    ASSERT_TRUE(all.isSuccess()) << all.error();
    EXPECT_EQ(all.value(),
        (std::map<std::string, std::string>{
            {"amount", "12.50"}, {"currency", "EUR"}, {"unmatched1", "Total: "}, {"unmatched2", " "}}));
    EXPECT_EQ(StringOperations::namedCaptures("Total: 12.50 EUR", pattern, {"currency", "missing"}, false).value(),
        (std::map<std::string, std::string>{{"currency", "EUR"}}));
    EXPECT_EQ(StringOperations::namedCaptures("x 5", R"((?<a>[0-9])|(?<b>[a-z]{9}))", {}, false).value(),
        (std::map<std::string, std::string>{{"a", "5"}}));
    EXPECT_EQ(StringOperations::namedCaptures("5", R"([(?<no>x)\(?<no2>]|(?<yes>5))", {}, false).value(),
        (std::map<std::string, std::string>{{"yes", "5"}}));

    const auto before = StringOperations::matchCount();
    StringOperations::namedCaptures("1 USD", pattern, {}, true);
    StringOperations::namedCaptures("1 USD", pattern, {}, true);
    EXPECT_EQ(StringOperations::matchCount(), before + 1);
    StringOperations::namedCaptures("1 USD", pattern, {}, false);
    EXPECT_EQ(StringOperations::matchCount(), before + 2);
    EXPECT_TRUE(StringOperations::namedCaptures("x", "(?<a>", {}, false).isFailure());
    EXPECT_TRUE(StringOperations::namedCaptures("x", "", {}, true).value().empty());
}

TEST(StringOperationsTests, CachesDropTheLeastRecentlyUsed)
{
    LruCache<std::string, int> cache(2);
    cache.insert("a", 1);
    cache.insert("b", 2);
    EXPECT_EQ(cache.find("a"), 1); // "a" is now the most recent
    cache.insert("c", 3);
    EXPECT_EQ(cache.find("b"), std::nullopt);
    EXPECT_EQ(cache.find("a"), 1);
    EXPECT_EQ(cache.find("c"), 3);
    cache.insert("c", 4);
    EXPECT_EQ(cache.find("c"), 4);
    EXPECT_EQ(cache.size(), 2u);

    // Past the bound, results are computed again and come out the same.
    const auto first = StringOperations::allMatches("k0 a1", "[0-9]").value();
    for (int i = 1; i < 2000; ++i)
        (void)StringOperations::allMatches("k" + std::to_string(i) + " a1", "[0-9]");
    const auto before = StringOperations::matchCount();
    EXPECT_EQ(StringOperations::allMatches("k0 a1", "[0-9]").value(), first);
    EXPECT_EQ(StringOperations::matchCount(), before + 1);
}
