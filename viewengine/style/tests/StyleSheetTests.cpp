#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "viewengine/style/StyleManager.h"
#include "viewengine/style/StyleSheetStore.h"

using namespace vitrane::ui;

namespace {

// Every token's description until the end or the error; the error's description last.
std::vector<std::string> lex(const std::string& text)
{
    CssLexer lexer(text);
    std::vector<std::string> out;
    for (;;) {
        auto next = lexer.nextToken();
        if (next.isFailure()) {
            out.push_back("error: " + next.error().description());
            return out;
        }
        if (!next.value())
            return out;
        out.push_back(next.value()->typeName() + " " + next.value()->description());
    }
}

std::string parseError(const std::string& text)
{
    auto parsed = StyleSheetStore::fromText(text);
    return parsed.isFailure() ? parsed.error().description() : "ok";
}

// The CPU time this thread has spent, in nanoseconds: a loaded machine stretches the wall clock,
// not this.
std::int64_t threadCPUTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The least CPU time of a few parses of a sheet whose one value has `size` characters.
std::int64_t parseCost(std::size_t size)
{
    const std::string text = "p { \"a\": \"" + std::string(size, 'v') + "\" }";
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (int run = 0; run < 3; ++run) {
        const auto started = threadCPUTime();
        const auto sheet = StyleSheetStore::fromText(text);
        least = std::min(least, threadCPUTime() - started);
        EXPECT_TRUE(sheet.isSuccess());
    }
    return least;
}

} // namespace

TEST(StyleSheetLexerTests, TokensAndErrors)
{
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {" \n\t ", {}},
        {"a{", {"SelectorType a", "{ {"}},
        {"a {", {"SelectorType a", "{ {"}},
        {"a b {", {"SelectorType a", "error: Invalid character b"}},
        {"p {\"color\": RGB(255, 0, 0)",
            {"SelectorType p", "{ {", "KeyType color", ": :", "RGBValueType RGB(255.0,0.0,0.0,1.0)"}},
        {"p {\"size\": 12px",
            {"SelectorType p", "{ {", "KeyType size", ": :", "DoubleValueType 12.0", "error: Invalid character p"}},
        {"p {\"size\": -",
            {"SelectorType p", "{ {", "KeyType size", ": :", "error: Invalid input: Expected number but found -"}},
        {"p {\"size\": 1-2",
            {"SelectorType p", "{ {", "KeyType size", ": :", "error: Invalid input: Expected number but found 1-2"}},
        {"p {\"c\": RGBA(1,2,3,4) }",
            {"SelectorType p", "{ {", "KeyType c",
                ": :", "error: Invalid input: Incorrect RGB syntax: RGBA(1,2,3,4). Expected RGB(r, g, b, a)"}},
        {"p {\"c\": RGB(1, 2)",
            {"SelectorType p", "{ {", "KeyType c", ": :", "error: Invalid input: Expected RGB value but found 1,2"}},
        {"p {\"c\": rgb(1,2,3)", {"SelectorType p", "{ {", "KeyType c", ": :", "error: Invalid character r"}},
        {"p {}", {"SelectorType p", "{ {", "error: Invalid character }"}},
        {"p {\"f\": \"open", {"SelectorType p", "{ {", "KeyType f", ": :", "StringValueType open"}},
        {"}{", {"SelectorType }", "{ {"}},
        // A number too large for a double is no number.
        {"p {\"n\": " + std::string(400, '9'),
            {"SelectorType p", "{ {", "KeyType n",
                ": :", "error: Invalid input: Expected number but found " + std::string(400, '9')}},
        // A combining mark makes "{" another character.
        {"p{\xCC\x81", {"SelectorType p{\xCC\x81"}},
        {"p {\"n\": 17 .5 ; }",
            {"SelectorType p", "{ {", "KeyType n", ": :", "DoubleValueType 17.0", "DoubleValueType 0.5", "; ;", "} }"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

TEST(StyleSheetParserTests, ErrorsEndTheParse)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "ok"},
        {"   \n", "ok"},
        {"p { \"a\": 1; }", "ok"},
        {"p { \"a\": 10 20 30 }",
            "Unexpected type found: Expected (}) but found (30.0) - consumedTokens: [p, {, a, :, 10.0, 20.0, 30.0])"},
        {"p { \"a\":", "Value not found: Value not found for property 'a' in selector 'p'"},
        {"p { \"a\": \"x\"",
            "Token not found: Token missing: Expected a ';' or another double value, in selector 'p' and property 'a'"},
        {"p { \"a\": 3",
            "Token not found: Token missing: Expected a ';' or another double value, in selector 'p' and property 'a'"},
        {"p { \"a\": \"x\";", "Token not found: unknown token () found"},
        {"p { \"a\": \"x\" ",
            "Token not found: Token missing: Expected a ';' or another double value, in selector 'p' and property 'a'"},
        {"p { \"a\": \"x\" } q", "Token not found: unknown token ({) found"},
        {"p { \"a\": 1 \"b\" 2 \"c\" 3 }",
            "Unexpected type found: Expected (}) but found (b) - consumedTokens: [p, {, a, :, 1.0, b])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseError(c.text), c.error) << c.text;
}

TEST(StyleSheetParserTests, LongValuesReadInOnePassAndOversizedSheetsAreRefused)
{
    // A 3 MB value: one pass over views of the text, nothing kept or allocated per character
    // (what grows is the value read, once).
    const std::string value(3'000'000, 'v');
    const std::string text = "p { \"a\": \"" + value + "\" }";
    const auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long peakBefore = peakKiB();
    const auto sheet = StyleSheetStore::fromText(text);
    EXPECT_LT(peakKiB() - peakBefore, 12 * 1024);
    ASSERT_TRUE(sheet.isSuccess()) << sheet.error().description();
    EXPECT_EQ(sheet.value().stringValue("p", "a"), value);
    // One pass costs in proportion to the text: four times the text takes about four times the
    // CPU time, where work per character over the rest of the text would take sixteen times.
    const std::size_t size = 250'000;
    const auto shorter = parseCost(size);
    const auto longer = parseCost(4 * size);
    EXPECT_LT(longer, 8 * shorter) << "CPU time " << shorter << " ns for " << size << " characters, " << longer
                                   << " ns for " << 4 * size;

    // Past the limit a sheet is refused whole, a file by its size before it is read.
    const std::string oversized = "p { \"a\": \"" + std::string(StyleSheetStore::maximumSheetBytes, 'v') + "\" }";
    const auto file = std::filesystem::temp_directory_path() / ("oversized-" + std::to_string(::getpid()) + ".css");
    std::ofstream(file, std::ios::binary) << oversized;
    const auto fromFile = StyleSheetStore::fromFile(file);
    std::filesystem::remove(file);
    for (const auto& refused : {StyleSheetStore::fromText(oversized), fromFile}) {
        ASSERT_TRUE(refused.isFailure());
        EXPECT_NE(refused.error().description().find("at most 4194304 are read"), std::string::npos)
            << refused.error().description();
    }
}

TEST(StyleSheetParserTests, TypedGetters)
{
    auto parsed = StyleSheetStore::fromText(R"(
        h1 { "font": "Serif" 18; "name": "Serif"; "pair": 10 20; "color": RGB(255,0,0,0.5); "hex": "#00FF00";
             "big": 1e; "ws": "nowrap"; "WS": "Nowrap" }
        .a { "x": 1 }
        .a { "y": -2.7; "huge": 99999999999999999999 }
    )");
    ASSERT_TRUE(parsed.isFailure()); // "1e" is not a number
    parsed = StyleSheetStore::fromText(R"(
        h1 { "font": "Serif" 18; "name": "Serif"; "pair": 10 20; "color": RGB(255,0,0,0.5); "hex": "#00FF00";
             "ws": "nowrap"; "WS": "Nowrap" }
        .a { "x": 1 }
        .a { "y": -2.7; "huge": 99999999999999999999 }
    )");
    ASSERT_TRUE(parsed.isSuccess()) << parsed.error().description();
    const auto& sheet = parsed.value();
    EXPECT_EQ(sheet.font("h1", "font", 14), (CSSFontDescriptor{17, "Serif", 18}));
    EXPECT_EQ(sheet.font("h1", "name", 14), (CSSFontDescriptor{17, "Serif", 14}));
    EXPECT_EQ(sheet.font("h1", "pair", 14), std::nullopt);
    EXPECT_EQ(sheet.doublePair("h1", "pair"), std::pair(10.0, 20.0));
    EXPECT_EQ(sheet.doubleValue("h1", "pair"), std::nullopt);
    EXPECT_EQ(sheet.color("h1", "color"), platform::ui::Color::rgb(1, 0, 0, 0.5));
    EXPECT_EQ(sheet.stringValue("h1", "color"), std::nullopt);
    EXPECT_EQ(sheet.color("h1", "hex"), platform::ui::Color::rgb(0, 1, 0, 1));
    EXPECT_EQ(sheet.whiteSpace("h1", "ws"), WhiteSpaceProperty::nowrap);
    EXPECT_EQ(sheet.whiteSpace("h1", "WS"), std::nullopt);
    EXPECT_EQ(sheet.doubleValue(".a", "x"), std::nullopt); // the later rule replaced the earlier
    EXPECT_EQ(sheet.intValue(".a", "y"), -2);
    EXPECT_EQ(sheet.cgFloatValue(".a", "y"), -2.7);
    EXPECT_EQ(sheet.intValue(".a", "huge"), std::nullopt);
    EXPECT_EQ(sheet.doubleValue("missing", "y"), std::nullopt);
    auto selectors = sheet.selectors();
    std::sort(selectors.begin(), selectors.end());
    EXPECT_EQ(selectors, (std::vector<std::string>{".a", "h1"}));
}

TEST(StyleManagerTests, LooksUpStylesWithOverrides)
{
    StyleManager::reset();
    EXPECT_EQ(StyleManager::style(StyleManager::Selector::type("p")), std::nullopt);
    ASSERT_TRUE(StyleManager::loadStyleSheet(std::string(R"(
        .caption { "color": "#FF0000" }
        .a { "font-size": 12 }
        .b { "font-size": 20 }
        .c { "font-size": 30 }
        #x { "font-size": 40 }
        .other { "margin": 3 }
        .rgb { "color": RGB(1,2,3) }
        .font { "font": "Serif"; "font-size": 20 }
        .font18 { "font": "Serif" 18; "font-family": "Sans" }
        .all { "font-family": "Sans"; "font-weight": "bold"; "fixed-font-size": 9; "white-space": "nowrap" }
    )"))
                    .isSuccess());
    using S = StyleManager::Selector;
    using O = CSSStyleOverrides::Override;
    const auto size = [](const S& selector, std::vector<O> overrides = {}) {
        const auto style = StyleManager::style(selector, &overrides);
        return style ? style->fontSizeValue : std::optional<double>(-1);
    };
    EXPECT_EQ(StyleManager::style(S::klass("caption")), (FormattedTextStyle{"#FF0000"}));
    EXPECT_EQ(StyleManager::style(S::type("caption")), std::nullopt);
    EXPECT_EQ(StyleManager::style(S::klass("other")), std::nullopt);
    EXPECT_EQ(StyleManager::style(S::klass("rgb")), std::nullopt);
    EXPECT_EQ(size(S::klass("a"), {{".a", ".b"}}), 20);
    EXPECT_EQ(size(S::klass("a"), {{".a", "#x"}}), 12); // kinds differ: ignored
    EXPECT_EQ(size(S::klass("a"), {{".a", ".missing"}}), -1); // no fallback
    EXPECT_EQ(size(S::klass("a"), {{".a", ".b"}, {".a", ".c"}}), 20);
    EXPECT_EQ(size(S::klass("a"), {{".a", ".b"}, {".b", ".c"}}), 20); // not chained
    EXPECT_EQ(size(S::id("x")), 40);
    EXPECT_EQ(StyleManager::style(S::klass("font")), (FormattedTextStyle{std::nullopt, "Serif", std::nullopt, 14}));
    EXPECT_EQ(StyleManager::style(S::klass("font18")), (FormattedTextStyle{std::nullopt, "Serif", std::nullopt, 18}));
    EXPECT_EQ(StyleManager::style(S::klass("all")),
        (FormattedTextStyle{std::nullopt, "Sans", "bold", std::nullopt, 9, WhiteSpaceProperty::nowrap}));

    const auto before = StyleManager::state();
    const auto failed = StyleManager::loadStyleSheet(std::string("p { \"a\": "));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(StyleManager::state(), before);
    EXPECT_EQ(StyleManager::loadStyleSheet(std::filesystem::path("/nonexistent/style.css")).isFailure(), true);
    EXPECT_EQ(StyleManager::state(), before);

    const auto path = std::filesystem::temp_directory_path() / "vitrane-style-test.css";
    std::ofstream(path) << "h1 { \"color\": \"\xff\" }";
    EXPECT_TRUE(StyleManager::loadStyleSheet(path).isFailure()); // not UTF-8
    EXPECT_EQ(StyleManager::state(), before);
    std::ofstream(path) << "h1 { \"color\": \"red\" }\n.x { \"color\": \"blue\" }\n#y { \"color\": \"red\" }";
    ASSERT_TRUE(StyleManager::loadStyleSheet(path).isSuccess());
    std::filesystem::remove(path);
    const auto state = StyleManager::state();
    EXPECT_EQ(state->typeSelectors, std::vector<std::string>{"h1"});
    EXPECT_EQ(state->classSelectors, std::vector<std::string>{".x"});
    EXPECT_EQ(state->idSelectors, std::vector<std::string>{"#y"});
    EXPECT_EQ(StyleManager::style(S::klass("a")), std::nullopt);
    StyleManager::reset();
}

TEST(FormattedTextStyleTests, DerivedValuesAndFill)
{
    using W = platform::ui::FontWeight;
    FormattedTextStyle empty{"", ""};
    EXPECT_EQ(empty.color(), std::nullopt);
    EXPECT_EQ(empty.fontFamily(), std::nullopt);
    const std::vector<std::pair<std::string, std::optional<W>>> weights
        = {{"BoLd", W::bold}, {"700", W::bold}, {"750", std::nullopt}, {"bolder", std::nullopt}, {"Normal", W::regular},
            {"100", W::ultraLight}, {"black", W::black}};
    for (const auto& [text, weight] : weights) {
        FormattedTextStyle style;
        style.fontWeightValue = text;
        EXPECT_EQ(style.fontWeight(), weight) << text;
    }
    FormattedTextStyle style{"#111111"};
    style.fill(FormattedTextStyle{"#222222", std::nullopt, std::nullopt, 12});
    EXPECT_EQ(style, (FormattedTextStyle{"#111111", std::nullopt, std::nullopt, 12}));
    style.fill(std::nullopt);
    EXPECT_EQ(style, (FormattedTextStyle{"#111111", std::nullopt, std::nullopt, 12}));
    FormattedTextStyle normal;
    normal.whiteSpaceValue = WhiteSpaceProperty::normal;
    EXPECT_NE(normal, FormattedTextStyle{});
}

TEST(StyleManagerTests, ReadersSeeWholeSheetsWhileLoadsReplaceThem)
{
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!done) {
            const auto state = StyleManager::state();
            // Each sheet has one class whose size matches its selector count.
            if (state->currentStyleSheet
                && state->currentStyleSheet->doubleValue(".n", "size") != static_cast<double>(state->selectors.size()))
                ++mixed;
            (void)StyleManager::style(StyleManager::Selector::klass("n"));
        }
    });
    for (int i = 1; i <= 200; ++i) {
        std::string sheet = ".n { \"size\": " + std::to_string(i) + " }";
        for (int j = 1; j < i; ++j)
            sheet += " s" + std::to_string(j) + " { \"a\": 1 }";
        ASSERT_TRUE(StyleManager::loadStyleSheet(sheet).isSuccess());
    }
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
    StyleManager::reset();
}
