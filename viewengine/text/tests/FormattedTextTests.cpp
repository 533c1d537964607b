#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "viewengine/node/ViewData.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/style/StyleManager.h"
#include "viewengine/text/FontResolver.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/text/StringTables.h"
#include "viewengine/text/TextLocalizer.h"

using namespace vitrane::ui;
using platform::ui::Color;
using platform::ui::FontWeight;
using platform::ui::TextRun;

namespace {

// Every text measures 20 points high.
class FixedFonts : public FontResolver {
public:
    bool hasFont(std::string_view) const override { return true; }
    platform::ui::Size measure(std::string_view, const platform::ui::Font&) const override { return {50, 20}; }
};

std::string describe(const std::vector<FormattedText>& segments)
{
    static const char* kinds[] = {"plain", "tag", "br", "entity", "join"};
    static const char* tags[] = {"sup", "sub", "b", "i", "ul", "li", "p", "span", "custom"};
    std::string out;
    for (const auto& s : segments) {
        out += out.empty() ? "" : " | ";
        out += kinds[static_cast<int>(s.textFormat.kind)];
        if (s.textFormat.kind == TextFormat::Kind::doubleTag)
            out += std::string(":") + tags[static_cast<int>(s.textFormat.tag)];
        out += " «" + s.text + "»";
        if (s.style)
            out += " styled";
    }
    return out;
}

struct Sheet {
    explicit Sheet(const std::string& text) { EXPECT_TRUE(StyleManager::loadStyleSheet(text).isSuccess()); }
    ~Sheet() { StyleManager::reset(); }
};

} // namespace

TEST(FormattedTextTests, ParsesSegments)
{
    Sheet sheet(R"(foo { "color": "red" } .cap { "font-size": 14; "color": "blue" } span { "font-weight": "bold" })");
    ViewData node;
    struct Case {
        std::string text;
        std::string segments;
    };
    const std::vector<Case> cases = {
        {"plain text", "plain «plain text»"},
        {"", "plain «»"},
        {"a<b>x</b>c", "plain «a» | tag:b «x» | plain «c»"},
        {"x<br>y", "plain «x» | br «» | plain «y»"},
        {"</br><br /><br/><BR><hr>", "br «» | br «» | br «» | plain «<BR>» | plain «<hr>»"},
        {"<B>x</B>", "plain «<B>x</B>»"},
        {"<SUP>x</SUP>", "plain «<SUP>x</SUP>»"},
        {"<sup>2</sup>", "tag:sup «2»"},
        {"<foo>x</foo>", "tag:custom «x» styled"},
        {"<bar>x</bar>", "plain «<bar>x</bar>»"},
        {"<bar style=\"color: red\">x</bar>", "tag:custom «x» styled"},
        {"<b>a<b>b</b>c</b>", "tag:b «a<b>b» | plain «c» | plain «</b>»"},
        {"<br>text</br>", "plain «<br>text</br>»"},
        {"<b>a\nb</b> <i>c</i>", "plain «<b>» | plain «a\nb» | plain «</b>» | plain « » | tag:i «c»"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80<b>x</b>\xF0\x9F\x98\x80",
            "plain «\xF0\x9F\x98\x80\xF0\x9F\x98\x80» | tag:b «x» | plain «\xF0\x9F\x98\x80»"},
        {"{{}}&amp;& amp;{{a b}}", "join «» | entity «&amp;» | plain «& amp;» | join «a b»"},
        {"<span style=\"x>y\">z</span>", "tag:span «y\">z» styled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(FormattedText::parseSegments(c.text, node)), c.segments) << c.text;
}

TEST(FormattedTextTests, TagStylesFromAttributesAndSheet)
{
    Sheet sheet(
        R"(.cap { "font-size": 14; "color": "blue" } #main { "color": "green" } span { "font-weight": "bold"; "font-size": 9 })");
    ViewData node;
    const auto styleOf = [&](const std::string& text) {
        return FormattedText::parseSegments(text, node).front().style.value_or(FormattedTextStyle{});
    };
    auto style = styleOf(R"(<span class="cap" style="font-size: 20">x</span>)");
    EXPECT_EQ(style.fontSizeValue, 20);
    EXPECT_EQ(style.colorValue, "blue");
    EXPECT_EQ(style.fontWeightValue, "bold"); // the tag rule fills what the others left
    EXPECT_EQ(styleOf(R"(<span class="cap">x</span>)").fontSizeValue, 14);
    EXPECT_EQ(styleOf(R"(<span class="cap" id="main">x</span>)").colorValue, "green");
    EXPECT_EQ(styleOf(R"(<span style="color">x</span>)").colorValue, "color");
    EXPECT_EQ(styleOf(R"(<span style="font-size: big; white-space: pre">x</span>)").fontSizeValue, 9);
    EXPECT_EQ(styleOf(R"(<span style="white-space: pre">x</span>)").whiteSpaceValue, std::nullopt);
    for (const std::string size : {"1e2", "20px", "0x10", "nan", "inf", "1.2.3", "-"})
        EXPECT_EQ(styleOf("<span style=\"font-size: " + size + "\">x</span>").fontSizeValue, 9) << size;
    EXPECT_EQ(styleOf(R"(<span style="font-size: -1.5">x</span>)").fontSizeValue, -1.5);
    EXPECT_EQ(styleOf(R"(<span STYLE="color: red">x</span>)").colorValue, std::nullopt);
}

TEST(FormattedTextTests, StringTablesLayTheApplicationsAboveTheEngines)
{
    StringTables tables;
    const auto read = [&](const std::string& key) { return tables.localized(key); };
    EXPECT_EQ(read("&rlm;"), "\u200F");
    EXPECT_EQ(read("&copy;"), "&copy;");
    EXPECT_EQ(read("\n\n"), "\n\n");

    tables.setTable("app", {{"&copy;", "\u00A9"}, {"&rlm;", "R"}});
    tables.setTable("locale", {{"&copy;", "(c)"}});
    EXPECT_EQ(read("&copy;"), "(c)");
    EXPECT_EQ(read("&rlm;"), "R");
    // Set again, a table moves to the top.
    tables.setTable("app", {{"&copy;", "\u00A9"}});
    EXPECT_EQ(read("&copy;"), "\u00A9");
    EXPECT_EQ(read("&rlm;"), "\u200F");
    EXPECT_TRUE(tables.removeTable("app"));
    EXPECT_FALSE(tables.removeTable("app"));
    EXPECT_EQ(read("&copy;"), "(c)");

    // The shared tables are what a node's text renders with.
    ViewData node;
    const auto render = [&](const std::string& text) { return FormattedText::styledText(text, node, std::nullopt); };
    EXPECT_EQ(render("&rlm;x<br>&rlm;y").string(), "\u200Fx \n\u200Fy");
    StringTables::shared().setTable("formatted text test", {{"&copy;", "\u00A9"}});
    EXPECT_EQ(render("&copy; 2024<br>&nbsp;").string(), "\u00A9 2024 \n&nbsp;");
    StringTables::shared().removeTable("formatted text test");
    EXPECT_EQ(render("&copy;").string(), "&copy;");
}

TEST(FormattedTextTests, RendersStyledRuns)
{
    ViewData node;
    FontInfo font = node.font();
    font.superscriptOffsetRatio = 0.25;
    font.subscriptOffsetRatio = 0.5;
    node.setFont(font);
    FixedFonts fonts;
    const FormattedTextContext context{node, fonts, TextLocalizer::identity()};
    const auto render = [&](const std::string& text) { return FormattedText::styledText(text, context, std::nullopt); };

    EXPECT_EQ(render("<ul><li>a</li><li>b</li></ul>").string(), "\n    \u2022 a\n    \u2022 b\n");
    EXPECT_EQ(render("<p>x</p>").string(), "\n\nx\n\n");
    EXPECT_EQ(render("x<br>y").string(), "x \ny");
    EXPECT_EQ(render("{{ab}}").string(), "a\u2060b");
    EXPECT_EQ(render("&rlm;").string(), "&rlm;");

    const auto bold = render("<b>x<span style=\"font-weight: light\">y</span></b>").runs();
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_EQ(bold[0].weight(), FontWeight::semibold);
    EXPECT_EQ(bold[1].weight(), FontWeight::light);
    const auto both = render("<i><b>x</b></i>").runs();
    EXPECT_EQ(both[0].weight(), FontWeight::semibold);
    EXPECT_EQ(both[0].italic(), true);

    const auto sup = render("<sup>a b</sup>").runs();
    ASSERT_EQ(sup.size(), 1u);
    EXPECT_EQ(sup[0].string, "a\u2009b");
    EXPECT_DOUBLE_EQ(*sup[0].baselineOffset(), 20 * 0.25);
    EXPECT_DOUBLE_EQ(*render("<sub>2</sub>").runs()[0].baselineOffset(), -20 * 0.5);

    struct ColorCase {
        std::string value;
        std::optional<Color> color;
    };
    const std::vector<ColorCase> colors = {{"#FF000080", Color::rgba8(255, 0, 0, 128)}, {"red", Color::red()},
        {"#GG0000", std::nullopt}, {"nonsense", std::nullopt}};
    for (const auto& c : colors)
        EXPECT_EQ(render("<span style=\"color: " + c.value + "\">x</span>").runs()[0].color(), c.color) << c.value;

    const auto sized
        = [&](const std::string& style) { return render("<span style=\"" + style + "\">x</span>").runs()[0].font(); };
    EXPECT_EQ(sized("font-family: Serif")->size, 15);
    EXPECT_TRUE(sized("font-family: Serif")->textStyle.has_value());
    EXPECT_EQ(sized("font-family: Serif; fixed-font-size: 12"), platform::ui::Font::custom("Serif", 12));
    EXPECT_EQ(sized("font-size: 20"), platform::ui::Font::system(20));
}

TEST(FormattedTextTests, DeepMarkupStopsAndFlattens)
{
    ViewData node;
    // Distinct tag names nest without end (a tag closes at the first closing tag of its name).
    std::string deep = "x";
    for (int i = 0; i < 100; ++i)
        deep = "<t" + std::to_string(i) + " style=\"color: red\">" + deep + "</t" + std::to_string(i) + ">";
    FixedFonts fonts;
    const auto rendered
        = FormattedText::styledText(deep, FormattedTextContext{node, fonts, TextLocalizer::identity()}, std::nullopt);
    // The levels past the cap show as written.
    EXPECT_EQ(rendered.string().substr(0, 4), "<t35");
    EXPECT_EQ(plainText(deep, node).substr(0, 4), "<t35");
    EXPECT_EQ(plainText("a <b>bold</b> &amp; {{x}}<br>z", node), "a bold &amp; xz");
    EXPECT_EQ(plainText("", node), "");
    EXPECT_EQ(plainText("&amp;&amp;", node), "&amp;&amp;");
}

TEST(FormattedTextTests, TextPreparations)
{
    EXPECT_EQ(wordJoinedText("abc"), "a\u2060b\u2060c");
    EXPECT_EQ(wordJoinedText(""), "");
    // Arabic letters in the plurality: blanks become no-break spaces and punctuation is held.
    EXPECT_EQ(wordJoinedText("\u0645\u0631 \u062D\u0628\u0627!"), "\u0645\u0631\u00A0\u062D\u0628\u0627\u2060!\u2060");
    EXPECT_EQ(insertingRtlMarks("x<br>y"), "&rlm;x<br>&rlm;y");
    EXPECT_EQ(insertingRtlMarks("&rlm;x<br/>y<br />"), "&rlm;x<br/>&rlm;y<br />&rlm;");
    EXPECT_EQ(insertingRtlMarks(""), "");
    EXPECT_EQ(tokenStrings("a ${x} b ${y} ${}"), (std::vector<std::string>{"${x}", "${y}"}));
}

TEST(FormattedTextTests, HostileMarkupEndsInTime)
{
    ViewData node;
    std::string hostile;
    for (int i = 0; i < 20000; ++i)
        hostile += "<a x=\"{{&";
    const auto started = std::chrono::steady_clock::now();
    const auto segments = FormattedText::parseSegments(hostile, node);
    const auto flat = plainText(hostile, node);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    std::string joined;
    for (const auto& segment : segments)
        joined += segment.text;
    EXPECT_EQ(joined, hostile); // what was not searched in time shows as written
}

TEST(FormattedTextTests, ManyTagsThatNeverCloseAreAllRead)
{
    // Each of these once searched to the end of its line for a closing tag, and the search gave
    // up after a few: the rest showed as written, the line break at the end too.
    ViewData node;
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "<i>x";
    text += "a<br>b";
    const auto started = std::chrono::steady_clock::now();
    const auto segments = FormattedText::parseSegments(text, node);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_EQ(segments.size(), 60002u);
    EXPECT_EQ(describe({segments.end() - 4, segments.end()}), "plain «<i>» | plain «xa» | br «» | plain «b»");
}
