#include <gtest/gtest.h>

#include <pango/pango.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;

namespace {

Size textSize(const std::string& text, Font font = Font::body(), std::optional<double> width = std::nullopt,
    std::optional<int> lineLimit = std::nullopt)
{
    TextLayoutRequest r;
    TextRun run;
    run.string = text;
    r.runs = {run};
    r.font = font;
    r.width = width;
    r.lineLimit = lineLimit;
    return TextLayout::make(r)->size();
}

Rect frameOf(const ViewHost& host, const ViewId& id)
{
    auto frame = host.frame(id);
    EXPECT_TRUE(frame.has_value()) << "no view with id " << id.description();
    return frame.value_or(Rect{});
}

const Color red = Color::rgb(1, 0, 0);
const Color green = Color::rgb(0, 1, 0);
const Color blue = Color::rgb(0, 0, 1);

const std::string longText = "The quick brown fox jumps over the lazy dog near the river bank";

} // namespace

TEST(Layout, VerticalStackWithColourTextAndSpacerInAPaddedFrame)
{
    View view = VStack(HorizontalAlignment::leading, 8,
        {
            View(red).frame(100, 50).id("color"),
            Text("Hello").id("text"),
            Spacer().id("spacer"),
        })
                    .id("stack")
                    .padding(10)
                    .frame(400, 300);
    ViewHost host(view, {400, 300});

    // The text keeps its measured size: DejaVu Sans at 17 points.
    ASSERT_EQ(textSize("Hello"), (Size{44, 20}));
    // The stack is as wide as its widest child and takes the whole padded height;
    // the frame centres the padded stack (120 wide) in its 400 points.
    EXPECT_EQ(frameOf(host, "stack"), Rect(150, 10, 100, 280));
    EXPECT_EQ(frameOf(host, "color"), Rect(150, 10, 100, 50));
    EXPECT_EQ(frameOf(host, "text"), Rect(150, 68, 44, 20));
    // The spacer takes what is left: 280 - 50 - 20 - 2 * 8.
    EXPECT_EQ(frameOf(host, "spacer"), Rect(150, 96, 0, 194));
}

TEST(Layout, LineStacksShareSpaceByFlexibilityAndPriority)
{
    {
        // Least flexible first: the fixed 50, then the one capped at 100, then the colour takes the rest.
        View view = HStack(VerticalAlignment::center, 10,
            {
                View(red).frame(50, std::nullopt).id("fixed"),
                View(green).id("flexible"),
                View(blue).frame(FrameBounds{.maxWidth = 100}).id("capped"),
            });
        ViewHost host(view, {400, 100});
        EXPECT_EQ(frameOf(host, "fixed"), Rect(0, 0, 50, 100));
        EXPECT_EQ(frameOf(host, "flexible"), Rect(60, 0, 230, 100));
        EXPECT_EQ(frameOf(host, "capped"), Rect(300, 0, 100, 100));
    }
    {
        // The higher priority is served first, after the others' minimum is set aside.
        View view = HStack(VerticalAlignment::center, 0,
            {
                View(red).frame(FrameBounds{.minWidth = 10, .maxWidth = 300}).id("low"),
                View(green).frame(FrameBounds{.minWidth = 10, .maxWidth = 300}).layoutPriority(1).id("high"),
            });
        ViewHost host(view, {400, 100});
        EXPECT_EQ(frameOf(host, "low"), Rect(0, 0, 100, 100));
        EXPECT_EQ(frameOf(host, "high"), Rect(100, 0, 300, 100));
    }
    {
        // A spacer pushes the last text to the trailing edge; leading and trailing swap right to left.
        View row = HStack({Text("A").id("a"), Spacer(), Text("B").id("b")}).frame(300, 40);
        ViewHost host(row, {300, 40});
        Size a = textSize("A"), b = textSize("B");
        EXPECT_EQ(frameOf(host, "a").minX(), 0);
        EXPECT_EQ(frameOf(host, "b").maxX(), 300);
        ViewHost rtl(row, {300, 40}, EnvironmentValues().with<LayoutDirectionKey>(LayoutDirection::rightToLeft));
        EXPECT_EQ(frameOf(rtl, "a"), Rect(300 - a.width, (40 - a.height) / 2, a.width, a.height));
        EXPECT_EQ(frameOf(rtl, "b").minX(), 0);
        (void)b;
    }
}

TEST(Layout, AChildThatCannotShrinkIsOfferedItsOwnLengthBeforeTheOthersShare)
{
    // A row with a fixed 150-point picture beside a wrapping text, between two texts and a spacer:
    // an equal share of the column's 240 points would offer the row far less than its picture, and
    // the text beside it would be cut to the lines that fit that share. The row is offered the length
    // it takes anyway, so its text shows every line; the spacer takes what the others leave.
    const Size whole = textSize(longText, Font::body(), 120);
    ASSERT_GE(whole.height, 4 * textSize("A").height);
    ASSERT_LT(whole.height, 150);
    View column = VStack(HorizontalAlignment::leading, 8,
        {
            Text("Title").id("title"),
            HStack(VerticalAlignment::top, 10,
                {View(red).frame(100, 150), Text(longText).id("text").frame(120, std::nullopt)})
                .id("row"),
            Text("Tail").id("tail"),
            Spacer().id("spacer"),
        })
                      .frame(300, 240, Alignment::topLeading());
    ViewHost host(column, {300, 240});
    EXPECT_EQ(frameOf(host, "row").height(), 150);
    EXPECT_EQ(frameOf(host, "text").height(), whole.height) << "the text beside the picture is cut";
    EXPECT_EQ(frameOf(host, "tail").minY(), frameOf(host, "row").maxY() + 8);
    EXPECT_EQ(frameOf(host, "spacer").maxY(), 240);
}

// Spacers only fill: a text beside them is offered what the row has once their minimum lengths
// are set aside, not an equal share with them, so a text that fits the row keeps one line and no
// word is broken (a settings row's value; a button centred between two spacers).
TEST(Layout, ATextBesideSpacersIsOfferedTheRowBeforeTheSpacersFill)
{
    struct Case {
        const char* name;
        View row;
        double width;
        std::string text; // the text of the view "value"
    };
    const Size label = textSize("Connected to Network");
    const Size value = textSize("Not Connected");
    const Size confirm = textSize("Confirm");
    const std::vector<Case> cases = {
        {"label, spacer, value",
            HStack(VerticalAlignment::center, std::nullopt,
                {Text("Connected to Network").layoutPriority(1), Spacer(), Text("Not Connected").id("value")}),
            label.width + value.width + 2 * 8 + 8 + 2, "Not Connected"},
        {"spacer, button, spacer", HStack({Spacer(), Text("Confirm").id("value"), Spacer()}), confirm.width + 4 * 8 + 2,
            "Confirm"},
        {"two spacers before", HStack({Spacer(), Spacer(), Text("Not Connected").id("value")}), value.width + 4 * 8 + 2,
            "Not Connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHost host(c.row.frame(c.width, 60), {c.width, 60});
        EXPECT_EQ(frameOf(host, "value").size, textSize(c.text)) << "the text is wrapped short of its length";
    }
    // Where the row is too short for the text, it wraps between its words, and the spacer fills
    // what the wrapped text leaves.
    ViewHost narrow(
        HStack({Spacer().id("spacer"), Text("Not Connected").id("value")}).frame(value.width, 60), {value.width, 60});
    EXPECT_EQ(frameOf(narrow, "value").size, textSize("Not\nConnected"));
    EXPECT_EQ(frameOf(narrow, "spacer").width(), value.width - 8 - textSize("Not\nConnected").width);
    // Too short for both texts on one line: the label of higher priority leaves the value at
    // least the width of its widest word (its length when offered none) and wraps between its
    // own words; the value then has the room it needs.
    const double tight = label.width + 2 * 8 + 8 + textSize("Connected").width - 10;
    ViewHost both(
        HStack(VerticalAlignment::center, std::nullopt,
            {Text("Connected to Network").layoutPriority(1).id("label"), Spacer(), Text("Not Connected").id("value")})
            .frame(tight, 80),
        {tight, 80});
    EXPECT_EQ(frameOf(both, "value").size, value);
    EXPECT_EQ(frameOf(both, "label").height(), textSize("Connected to\nNetwork").height);
}

TEST(Layout, FramesClampAndAlign)
{
    struct Case {
        View view;
        Rect expected;
    };
    View swatch = View(red).frame(40, 20);
    const Case cases[] = {
        // A fixed frame aligns its content inside.
        {swatch.id("x").frame(100, 100, Alignment::bottomTrailing()), {60, 80, 40, 20}},
        // An infinite maximum takes the whole offer; the content sits at the leading edge.
        {swatch.id("x").frame(FrameBounds{.maxWidth = infinity}, Alignment::leading()).frame(200, 50), {0, 15, 40, 20}},
        // A minimum bigger than the content grows the frame around it.
        {swatch.frame(FrameBounds{.minWidth = 100}).id("x").frame(300, 20), {100, 0, 100, 20}},
        // Padding adds to the content; offset moves it without moving anything else.
        {swatch.padding(EdgeInsets{5, 10, 15, 20}).id("x").frame(100, 100, Alignment::topLeading()), {0, 0, 70, 40}},
        {swatch.offset(7, -3).id("x").frame(100, 100, Alignment::topLeading()), {0, 0, 40, 20}},
        {swatch.id("x").offset(7, -3).frame(100, 100, Alignment::topLeading()), {7, -3, 40, 20}},
        // Aspect ratio: fit inside the offer, or fill it.
        {View(red).aspectRatio(2, ContentMode::fit).id("x").frame(300, 300), {0, 75, 300, 150}},
        {View(red).aspectRatio(2, ContentMode::fill).id("x").frame(300, 300), {-150, 0, 600, 300}},
        // The depth stack aligns children at the corner asked for.
        {ZStack(Alignment::bottomTrailing(), {View(green).frame(100, 80), swatch.id("x")}).frame(100, 80),
            {60, 60, 40, 20}},
    };
    for (const auto& c : cases) {
        ViewHost host(c.view.frame(300, 300, Alignment::topLeading()), {300, 300});
        EXPECT_EQ(frameOf(host, "x"), c.expected) << c.view.description();
    }
}

TEST(Layout, TextWrapsTruncatesAndCanIgnoreTheOffer)
{
    Size oneLine = textSize(longText);
    ASSERT_GT(oneLine.width, 300);
    {
        ViewHost host(Text(longText).id("t").frame(200, 400, Alignment::topLeading()), {200, 400});
        Rect f = frameOf(host, "t");
        EXPECT_LE(f.width(), 200);
        EXPECT_GE(f.height(), 3 * oneLine.height);
    }
    {
        ViewHost host(Text(longText).lineLimit(1).id("t").frame(200, 400, Alignment::topLeading()), {200, 400});
        EXPECT_EQ(frameOf(host, "t").height(), oneLine.height);
        EXPECT_LE(frameOf(host, "t").width(), 200);
    }
    {
        // Too little height for every line: as many lines as fit, the last one truncated.
        ViewHost host(Text(longText).id("t").frame(200, oneLine.height * 2 + 1, Alignment::topLeading()), {200, 200});
        EXPECT_EQ(frameOf(host, "t").height(), oneLine.height * 2);
    }
    {
        // Fixed size: the ideal width whatever the frame offers.
        ViewHost host(Text(longText).fixedSize().id("t").frame(100, 50), {100, 50});
        EXPECT_EQ(frameOf(host, "t").width(), oneLine.width);
    }
    TextLayoutRequest r;
    TextRun run;
    run.string = longText;
    r.runs = {run};
    r.width = 120;
    r.lineLimit = 1;
    EXPECT_TRUE(TextLayout::make(r)->isTruncated());
    // A minimum scale factor shrinks the text before it truncates.
    r.width = oneLine.width * 0.7;
    r.minimumScaleFactor = 0.5;
    auto shrunk = TextLayout::make(r);
    EXPECT_FALSE(shrunk->isTruncated());
    EXPECT_LT(shrunk->scale(), 0.75);
    EXPECT_GE(shrunk->scale(), 0.5);
    // Centred lines sit in the middle of the width the text takes.
    ViewHost centred(
        Text("Short line\nA much longer second line").multilineTextAlignment(TextAlignment::center).id("t"),
        {400, 100});
    Bitmap pixels = centred.render();
    Rect f = frameOf(centred, "t");
    auto leftmostInk = [&](double top) {
        for (int x = 0; x < 400; ++x) {
            for (int y = static_cast<int>(top); y < static_cast<int>(top + oneLine.height); ++y) {
                if (pixels.pixel(x, y).r < 0.5) {
                    return x;
                }
            }
        }
        return -1;
    };
    double expectedShift = (textSize("A much longer second line").width - textSize("Short line").width) / 2;
    EXPECT_NEAR(leftmostInk(f.minY()) - leftmostInk(f.minY() + oneLine.height), expectedShift, 3);
}

TEST(Layout, LongTextsAreShapedOncePerWidthAndOnlyUpToTheCap)
{
    TextLayout::clearCache();
    std::string words;
    while (words.size() < 1'000'000)
        words += "lorem ipsum dolor ";
    TextLayoutRequest r;
    TextRun run;
    run.string = words;
    r.runs = {run};
    r.width = 400;
    const auto started = std::chrono::steady_clock::now();
    const auto unbounded = TextLayout::make(r);
    // Heights that every line fits share the layout made for the width.
    for (const double height : {1e7, 2e7}) {
        r.height = height;
        EXPECT_EQ(TextLayout::make(r), unbounded) << height;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // The text is cut after the characters shaped: 18 per word group, some 40 per line.
    EXPECT_LT(unbounded->lineCount(), static_cast<int>(TextLayout::maximumShapedCharacters / 10));
    EXPECT_GT(unbounded->lineCount(), static_cast<int>(TextLayout::maximumShapedCharacters / 100));
    // A height that cuts lines off still truncates.
    r.height = 100;
    const auto cut = TextLayout::make(r);
    EXPECT_TRUE(cut->isTruncated());
    EXPECT_LE(cut->size().height, 100);
    TextLayout::clearCache();
}

// A page of more texts than the cache holds at once (some 7,000 texts at three proposals each)
// still finds those it measured a moment before: they are not shaped again.
TEST(Layout, TextsMeasuredAMomentAgoAreFoundAgainPastTheCachesBound)
{
    TextLayout::clearCache();
    auto request = [](int index) {
        TextLayoutRequest r;
        r.runs = {TextRun("Text " + std::to_string(index))};
        return r;
    };
    const auto first = TextLayout::make(request(0));
    const auto recent = TextLayout::make(request(1));
    for (int i = 2; i < 25000; ++i)
        TextLayout::make(request(i));
    EXPECT_EQ(TextLayout::make(request(24000)), TextLayout::make(request(24000)));
    EXPECT_EQ(TextLayout::make(request(1)), recent) << "a text measured 25,000 texts ago was shaped again";
    // Found again, it stays: the cache is bounded, not emptied.
    for (int i = 25000; i < 40000; ++i)
        TextLayout::make(request(i));
    EXPECT_EQ(TextLayout::make(request(1)), recent);
    EXPECT_EQ(TextLayout::make(request(0))->size(), first->size());
    TextLayout::clearCache();
}

// A stack asks a text at one width with several heights. However many lines each height keeps
// (found from the layout without a height, shaped once), the text is laid out and drawn as that
// many lines' limit lays it out, and heights that keep the same lines share one layout.
TEST(Layout, AHeightThatCutsLinesLaysTheTextOutAsThatLineLimit)
{
    struct Case {
        const char* name;
        double lineSpacing;
        std::optional<int> lineLimit;
    };
    const Case cases[] = {{"plain", 0, std::nullopt}, {"spaced lines", 6, std::nullopt}, {"limited to 3", 0, 3}};
    for (const auto& c : cases) {
        TextLayout::clearCache();
        TextLayoutRequest r;
        TextRun run;
        run.string = longText;
        r.runs = {run};
        r.width = 120;
        r.lineSpacing = c.lineSpacing;
        r.lineLimit = c.lineLimit;
        const auto unbounded = TextLayout::make(r);
        ASSERT_GE(unbounded->lineCount(), 3) << c.name;
        const double line = textSize("Hg").height + c.lineSpacing;
        std::map<int, std::shared_ptr<const TextLayout>> byLines;
        for (const double height : {0.0, 3.0, line - 2, line + 1, 2 * line - 1, 2 * line + 2, 3 * line + 1,
                 unbounded->size().height - 1, unbounded->size().height + 10}) {
            r.height = height;
            const auto cut = TextLayout::make(r);
            const int lines = cut->lineCount();
            if (height == line + 1 || height == 2 * line + 2) {
                EXPECT_EQ(lines, height < 2 * line ? 1 : 2) << c.name << " " << height;
            }
            EXPECT_EQ(pango_layout_get_line_count(cut->pangoLayout()), lines) << c.name << " " << height;
            // Whole points round the text's height up: half a point more than offered is let be.
            if (cut->size().height > height + 1) {
                EXPECT_EQ(lines, 1) << c.name << " " << height;
            }
            if (lines == unbounded->lineCount()) {
                EXPECT_EQ(cut, unbounded) << c.name << " " << height;
                continue;
            }
            EXPECT_TRUE(cut->isTruncated()) << c.name << " " << height;
            TextLayoutRequest limited = r;
            limited.height.reset();
            limited.lineLimit = lines;
            const auto asLimit = TextLayout::make(limited);
            EXPECT_EQ(cut->size(), asLimit->size()) << c.name << " " << height;
            EXPECT_EQ(cut->lastBaseline(), asLimit->lastBaseline()) << c.name << " " << height;
            EXPECT_EQ(cut->isTruncated(), asLimit->isTruncated()) << c.name << " " << height;
            auto [kept, first] = byLines.emplace(lines, cut);
            if (!first) {
                EXPECT_EQ(cut, kept->second) << c.name << " " << height;
            }
        }
        // A line kept and two lines kept, apart from the layout of every line.
        EXPECT_GE(byLines.size(), 2u) << c.name;
    }
    TextLayout::clearCache();
}

// A stack asks each text at no width, at its ideal width and at the width it gets. Whatever is
// shared between those answers, the text drawn at the width (shaped again from the answer) must sit
// where the answer says: its lines, its width, its left edge and its baseline.
TEST(Layout, ATextsAnswersAtEveryWidthAgreeWithTheTextDrawnThere)
{
    struct Case {
        const char* name;
        std::string text;
        TextAlignment alignment;
        bool rightToLeft;
        double width;
    };
    const Case cases[] = {
        {"one line", "Text for the card", TextAlignment::leading, false, 300},
        {"right to left script", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
            TextAlignment::leading, false, 300},
        {"right to left layout", "Text for the card", TextAlignment::leading, true, 300},
        {"centred", "Text for the card", TextAlignment::center, false, 300},
        {"trailing", "Text for the card", TextAlignment::trailing, false, 300},
        {"two lines", "Short\nA longer second line", TextAlignment::leading, false, 300},
        {"wraps", "A line far too long for the width it is given here", TextAlignment::leading, false, 120},
    };
    for (const auto& c : cases) {
        TextLayout::clearCache();
        TextLayoutRequest r;
        TextRun run;
        run.string = c.text;
        r.runs = {run};
        r.alignment = c.alignment;
        r.rightToLeft = c.rightToLeft;
        // In the order a stack asks.
        r.width = 0.0;
        const auto none = TextLayout::make(r);
        r.width = std::numeric_limits<double>::infinity();
        const auto ideal = TextLayout::make(r);
        r.width = c.width;
        const auto given = TextLayout::make(r);

        PangoLayout* drawn = given->pangoLayout();
        PangoRectangle logical;
        pango_layout_get_extents(drawn, nullptr, &logical);
        EXPECT_EQ(pango_layout_get_line_count(drawn), given->lineCount()) << c.name;
        EXPECT_NEAR(
            std::min<double>(std::ceil(logical.width / double(PANGO_SCALE) - 1e-6), c.width), given->size().width, 0.01)
            << c.name;
        EXPECT_NEAR(-logical.x / double(PANGO_SCALE), given->offsetX(), 0.01) << c.name;
        EXPECT_NEAR(pango_layout_get_baseline(drawn) / double(PANGO_SCALE), given->firstBaseline(), 0.01) << c.name;
        EXPECT_FALSE(given->isTruncated()) << c.name;
        if (c.width < ideal->size().width)
            EXPECT_GT(given->lineCount(), ideal->lineCount()) << c.name;
        else
            EXPECT_EQ(given->size(), ideal->size()) << c.name;
        // A line laid out from the left that the width holds is one layout kept for both widths.
        if (std::string_view(c.name) == "one line")
            EXPECT_EQ(given, ideal);

        // At no width: one line of the text's height, cut to "…" (each paragraph when drawn).
        EXPECT_EQ(none->size().width, 0) << c.name;
        EXPECT_TRUE(none->isTruncated()) << c.name;
        if (c.text.find('\n') != std::string::npos)
            continue;
        EXPECT_EQ(pango_layout_get_line_count(none->pangoLayout()), 1) << c.name;
        PangoRectangle cut;
        pango_layout_get_extents(none->pangoLayout(), nullptr, &cut);
        EXPECT_NEAR(std::ceil(cut.height / double(PANGO_SCALE) - 1e-6), none->size().height, 0.01) << c.name;
    }
    TextLayout::clearCache();
}

// A stack offering a text no width gives it the width of its widest word: that of the text
// wrapped between every word, whether it is read off the text's line or shaped again.
TEST(Layout, ATextsWidestWordIsTheWidthOfItsLinesWrappedBetweenEveryWord)
{
    struct Case {
        const char* name;
        std::vector<TextRun> runs;
        Font font = Font::body();
        bool rightToLeft = false;
    };
    auto run = [](std::string text, TextAttributes attributes = {}) {
        TextRun r(std::move(text));
        r.setAttributes(std::move(attributes));
        return r;
    };
    TextAttributes bold, tracked, larger;
    bold.weight = FontWeight::bold;
    tracked.tracking = 3;
    larger.font = Font::system(30);
    const std::vector<Case> cases = {
        {"words and punctuation", {run("Text for gen.r0.c0.title")}, Font::system(13)},
        {"kerned capitals", {run("LAVA AWAY TOYOTA Te Ta Ty")}, Font::system(34)},
        {"accents and ligatures", {run("Fu\u00dfg\u00e4nger office affluent \u00e9lan")}, Font::system(11)},
        {"breaks after hyphens", {run("well-known state-of-the-art e-mail")}},
        {"a space at either end", {run(" leading and trailing ")}},
        {"runs of spaces", {run("wide   apart  words")}},
        {"a soft hyphen", {run("Donau\u00addampf schiff")}},
        {"a tab", {run("tab\tseparated words")}},
        {"runs of other fonts", {run("plain "), run("Bold words", bold), run(" and "), run("Big", larger)}},
        {"letter spacing", {run("Spaced out letters", tracked)}},
        {"right to left script", {run("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645")}},
        {"right to left layout", {run("Text for the card")}, Font::body(), true},
        {"two paragraphs", {run("Short\nA longer second line")}},
        {"one word", {run("Word")}},
    };
    for (const auto& c : cases) {
        TextLayout::clearCache();
        TextLayoutRequest r;
        r.runs = c.runs;
        r.font = c.font;
        r.rightToLeft = c.rightToLeft;
        const auto free = TextLayout::make(r);
        PangoLayout* wrapped = pango_layout_copy(free->pangoLayout());
        pango_layout_set_width(wrapped, 0);
        pango_layout_set_wrap(wrapped, PANGO_WRAP_WORD);
        PangoRectangle logical;
        pango_layout_get_extents(wrapped, nullptr, &logical);
        g_object_unref(wrapped);
        EXPECT_EQ(free->widestWordWidth(), std::ceil(logical.width / double(PANGO_SCALE) - 1e-6)) << c.name;
    }
    TextLayout::clearCache();
}

TEST(Layout, BaselineAlignmentLinesUpTextOfDifferentSizes)
{
    View row = HStack(VerticalAlignment::firstTextBaseline, 4,
        {Text("Big").font(Font::largeTitle()).id("big"), Text("small").font(Font::caption()).id("small")});
    ViewHost host(row, {400, 200});
    TextLayoutRequest big, small;
    TextRun b, s;
    b.string = "Big";
    s.string = "small";
    big.runs = {b};
    big.font = Font::largeTitle();
    small.runs = {s};
    small.font = Font::caption();
    double bigBaseline = frameOf(host, "big").minY() + TextLayout::make(big)->firstBaseline();
    double smallBaseline = frameOf(host, "small").minY() + TextLayout::make(small)->firstBaseline();
    EXPECT_NEAR(bigBaseline, smallBaseline, 0.01);
}

TEST(Layout, ATextsBaseFontLaysOutAsAFontModifierAroundIt)
{
    // Under an environment font that is neither: runs without a font take the base font, a run
    // with its own keeps it, an empty text is a line of the base font; styling and joining keep it.
    const auto sizes = [](const Text& text, bool asModifier) {
        const View shown = asModifier ? View(text).font(Font::system(40)) : View(text.baseFont(Font::system(40)));
        ViewHost host(VStack({shown.id("t")}).font(Font::caption()), {600, 300});
        return frameOf(host, "t").size;
    };
    const Text cases[] = {Text("Ag"), Text(""), Text("Ag").bold(), Text("A") + Text("g").font(Font::system(10)),
        Text("A").font(Font::system(10)) + Text("g")};
    for (const auto& text : cases) {
        const Size expected = sizes(text, true);
        EXPECT_EQ(sizes(text, false), expected) << text.string();
        EXPECT_GT(expected.height, 40) << text.string();
    }
    const Text based = Text("A").baseFont(Font::system(40));
    EXPECT_EQ(based.italic().baseFont(), Font::system(40));
    EXPECT_EQ((based + Text("g").baseFont(Font::system(40))).baseFont(), Font::system(40));
    // Texts of different base fonts joined hand each its own font.
    const Text mixed = based + Text("g");
    EXPECT_EQ(mixed.baseFont(), std::nullopt);
    EXPECT_EQ(mixed.runs()[0].font(), Font::system(40));
    EXPECT_EQ(mixed.runs()[1].font(), std::nullopt);
}

TEST(Layout, ScrollContentGetsUnlimitedSpaceOnItsAxis)
{
    std::vector<int> rows{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    View list
        = ScrollView(VStack(HorizontalAlignment::center, 0,
                         {ForEach(
                             rows, [](int i) { return i; }, [](int) { return View(green).frame(std::nullopt, 100); })}))
              .id("scroll");
    ViewHost host(list, {300, 400});
    EXPECT_EQ(frameOf(host, "scroll"), Rect(0, 0, 300, 400));
    EXPECT_EQ(frameOf(host, 9), Rect(0, 900, 300, 100));
    // Scrolling moves the content and stops at its end.
    EXPECT_TRUE(host.scroll({150, 200}, 0, 250));
    EXPECT_EQ(frameOf(host, 0), Rect(0, -250, 300, 100));
    EXPECT_TRUE(host.scroll({150, 200}, 0, 10000));
    EXPECT_EQ(host.contentOffset("scroll"), (Point{0, 600}));
    EXPECT_FALSE(host.scroll({150, 200}, 0, 10));
    EXPECT_FALSE(host.scroll({150, 200}, 50, 0));
}

TEST(Layout, GridsResolveFixedFlexibleAndAdaptiveColumns)
{
    std::vector<int> cells{0, 1, 2, 3, 4};
    auto content = [&] {
        return std::vector<View>{ForEach(
            cells, [](int i) { return i; }, [](int) { return View(green).frame(std::nullopt, 30); })};
    };
    {
        View grid = LazyVGrid(
            {GridItem::fixed(100).withSpacing(10), GridItem::flexible().withSpacing(10), GridItem::flexible()},
            content(), HorizontalAlignment::center, 5);
        ViewHost host(grid.frame(400, 200, Alignment::topLeading()), {400, 200});
        EXPECT_EQ(frameOf(host, 0), Rect(0, 0, 100, 30));
        EXPECT_EQ(frameOf(host, 1), Rect(110, 0, 140, 30));
        EXPECT_EQ(frameOf(host, 2), Rect(260, 0, 140, 30));
        EXPECT_EQ(frameOf(host, 3), Rect(0, 35, 100, 30));
    }
    {
        // As many columns of at least 80 as fit in 400 with spacing 8: four of 94.
        View grid = LazyVGrid({GridItem::adaptive(80)}, content(), HorizontalAlignment::center, 0);
        ViewHost host(grid.frame(400, 200, Alignment::topLeading()), {400, 200});
        EXPECT_EQ(frameOf(host, 0), Rect(0, 0, 94, 30));
        EXPECT_EQ(frameOf(host, 3), Rect(306, 0, 94, 30));
        EXPECT_EQ(frameOf(host, 4), Rect(0, 30, 94, 30));
    }
}

TEST(Layout, GeometryReaderAndViewThatFitsSeeTheSpaceOffered)
{
    Size seen;
    View reader = GeometryReader([&](const GeometryProxy& proxy) {
        seen = proxy.size;
        return View(red).frame(proxy.size.width / 2, 10).id("half");
    }).frame(240, 100);
    ViewHost host(reader, {300, 300});
    EXPECT_EQ(seen, (Size{240, 100}));
    EXPECT_EQ(frameOf(host, "half").width(), 120);

    // Both alternatives stay in the tree; only the first that fits is placed and drawn.
    auto drawn = [](double width) {
        ViewHost host(ViewThatFits({Text(longText), Text("Short")}, AxisSet::onlyHorizontal()), {width, 50});
        return host.displayList().description();
    };
    Size full = textSize(longText), brief = textSize("Short");
    auto line = [](double x, Size s) {
        return "text (" + formatNumber(x) + ", 15, " + formatNumber(s.width) + ", " + formatNumber(s.height)
            + ") #000000\n";
    };
    EXPECT_EQ(drawn(1000), line((1000 - full.width) / 2, full));
    EXPECT_EQ(drawn(100), line((100 - brief.width) / 2, brief));
}

TEST(Layout, PinnedSectionHeadersStayAtTheTopWhileTheirSectionShows)
{
    std::vector<int> rows{0, 1, 2, 3, 4};
    auto section = [&](const std::string& name, int base) {
        return Section(View(blue).frame(std::nullopt, 30).id(name),
            {ForEach(
                rows, [base](int i) { return base + i; }, [](int) { return View(green).frame(std::nullopt, 100); })});
    };
    View list = ScrollView(LazyVStack(HorizontalAlignment::center, 0, {.sectionHeaders = true},
                               {section("first", 0), section("second", 10)}))
                    .id("list");
    ViewHost host(list, {300, 300});
    EXPECT_EQ(frameOf(host, "first").minY(), 0);
    EXPECT_EQ(frameOf(host, "second").minY(), 530);

    host.setContentOffset("list", {0, 200});
    EXPECT_EQ(frameOf(host, "first").minY(), 0);
    EXPECT_EQ(frameOf(host, 0).minY(), -170);
    // The next section's header pushes the pinned one out as it arrives.
    host.setContentOffset("list", {0, 520});
    EXPECT_EQ(frameOf(host, "first").minY(), -20);
    EXPECT_EQ(frameOf(host, "second").minY(), 10);
    // Pinned headers draw above the rows that scroll under them.
    host.setContentOffset("list", {0, 600});
    EXPECT_TRUE(testsupport::ui::sameColor(host.render().pixel(150, 10), blue));
}

TEST(Layout, ContainerRelativeFramesTakeSharesOfTheVisibleSize)
{
    std::vector<int> pages{0, 1, 2, 3, 4};
    View carousel = ScrollView(
        HStack(VerticalAlignment::center, 10,
            {ForEach(
                pages, [](int i) { return i; },
                [](int) { return View(red).containerRelativeFrame(AxisSet::onlyHorizontal(), 3, 1, 10); })}),
        AxisSet::onlyHorizontal());
    ViewHost host(carousel.frame(320, 100), {320, 100});
    EXPECT_EQ(frameOf(host, 0).width(), 100);
    EXPECT_EQ(frameOf(host, 1).minX(), 110);
}

namespace {

// A row that counts how often its body ran, and appears and disappears in a log.
struct CountedRow : Component {
    int index;
    std::map<int, int>* bodies;
    CountedRow(int i, std::map<int, int>* b)
        : index(i)
        , bodies(b)
    {
    }
    View body(BodyContext&) const override
    {
        ++(*bodies)[index];
        return View(green).frame(std::nullopt, 50);
    }
};

struct Lifecycle {
    std::map<int, int> bodies;
    std::set<int> shown;
    std::set<int> gone;

    View row(int i)
    {
        return makeView<CountedRow>(i, &bodies).onAppear([this, i] { shown.insert(i); }).onDisappear([this, i] {
            shown.erase(i);
            gone.insert(i);
        });
    }
};

std::vector<int> numbers(int count)
{
    std::vector<int> v(static_cast<std::size_t>(count));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

std::set<int> range(int from, int to)
{
    std::set<int> s;
    for (int i = from; i < to; ++i) {
        s.insert(i);
    }
    return s;
}

} // namespace

TEST(Layout, LazyStacksBuildOnlyWhatIsNearTheVisibleArea)
{
    Lifecycle log;
    View list = ScrollView(LazyVStack(HorizontalAlignment::center, 0, {},
                               {ForEach(
                                   numbers(1000), [](int i) { return i; }, [&](int i) { return log.row(i); })}))
                    .id("list");
    ViewHost host(list, {300, 500});
    // Ten rows show; a few more below are built in advance, not the thousand.
    EXPECT_EQ(log.shown, range(0, 10));
    EXPECT_GE(log.bodies.size(), 10u);
    EXPECT_LE(log.bodies.size(), 20u);
    EXPECT_EQ(frameOf(host, 0), Rect(0, 0, 300, 50));
    EXPECT_FALSE(host.frame(999));

    // A step down: rows built before are kept, not built again; the next ones appear.
    EXPECT_TRUE(host.scroll({150, 250}, 0, 120));
    EXPECT_EQ(frameOf(host, 2), Rect(0, -20, 300, 50));
    EXPECT_EQ(log.shown, range(2, 13));
    EXPECT_EQ(log.gone, (std::set<int>{0, 1}));
    for (const auto& [row, runs] : log.bodies) {
        EXPECT_EQ(runs, 1) << "row " << row;
    }

    // To the end: the content is as long as all the rows, the last one sits at the bottom,
    // and the rows in between were never built.
    EXPECT_TRUE(host.setContentOffset("list", {0, 1e9}));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(host.contentOffset("list"), (Point{0, 49500}));
    EXPECT_EQ(frameOf(host, 999), Rect(0, 450, 300, 50));
    EXPECT_EQ(log.shown, range(990, 1000));
    EXPECT_EQ(log.bodies.count(500), 0u);
    EXPECT_FALSE(host.frame(0)) << "rows far away are let go";
    EXPECT_LE(log.bodies.size(), 60u);
}

TEST(Layout, LazyGridsBuildOnlyTheRowsNearTheVisibleArea)
{
    Lifecycle log;
    View grid = ScrollView(LazyVGrid({GridItem::flexible(), GridItem::flexible(), GridItem::flexible()},
                               {ForEach(
                                   numbers(3000), [](int i) { return i; }, [&](int i) { return log.row(i); })},
                               HorizontalAlignment::center, 10))
                    .id("grid");
    ViewHost host(grid, {316, 600});
    // Rows of 50 and 10 apart: ten rows show, thirty cells.
    EXPECT_EQ(log.shown, range(0, 30));
    EXPECT_LE(log.bodies.size(), 60u);
    EXPECT_EQ(frameOf(host, 4), Rect(108, 60, 100, 50));
    EXPECT_TRUE(host.setContentOffset("grid", {0, 1e9}));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    // 1000 rows: 1000 * 50 + 999 * 10 high.
    EXPECT_EQ(host.contentOffset("grid"), (Point{0, 59990 - 600}));
    EXPECT_EQ(frameOf(host, 2999), Rect(216, 550, 100, 50));
    EXPECT_EQ(log.bodies.count(1500), 0u);
}

// The defaults docs/UI.md promises to authors.
TEST(Layout, DocumentedDefaultsHold)
{
    {
        // A spacer keeps 8 points along its stack even when there is no room.
        ViewHost host(HStack({View(red).frame(100, 10), Spacer().id("spacer"), View(blue).frame(100, 10)}), {150, 10});
        EXPECT_EQ(frameOf(host, "spacer").width(), 8);
    }
    {
        // Stacks and grids put 8 points between children unless told otherwise.
        ViewHost stack(VStack({View(red).frame(10, 10).id("a"), View(blue).frame(10, 10).id("b")}), {100, 100});
        EXPECT_EQ(frameOf(stack, "b").minY() - frameOf(stack, "a").maxY(), 8);
        std::vector<View> cells;
        for (int i = 0; i < 4; ++i) {
            cells.push_back(View(green).frame(std::nullopt, 10).id(i));
        }
        ViewHost grid(LazyVGrid({GridItem::flexible(), GridItem::flexible()}, cells).frame(108, 100, Alignment::top()),
            {108, 100});
        EXPECT_EQ(frameOf(grid, 1).minX() - frameOf(grid, 0).maxX(), 8);
        EXPECT_EQ(frameOf(grid, 2).minY() - frameOf(grid, 0).maxY(), 8);
    }
    {
        // A colour (or shape) asked for its ideal size is 10 x 10.
        ViewHost host(View(red).fixedSize().id("colour"), {100, 100});
        EXPECT_EQ(frameOf(host, "colour").size, (Size{10, 10}));
    }
    {
        // A clip limits hit testing too: outside it a tap reaches what lies below.
        std::string tapped;
        View view = ZStack(Alignment::topLeading(),
            {View(blue).frame(200, 200).onTapGesture([&] { tapped = "below"; }),
                View(red)
                    .frame(100, 100)
                    .onTapGesture([&] { tapped = "clipped"; })
                    .frame(50, 50, Alignment::topLeading())
                    .clipped()});
        ViewHost host(view.frame(200, 200), {200, 200});
        EXPECT_TRUE(host.tap({25, 25}));
        EXPECT_EQ(tapped, "clipped");
        EXPECT_TRUE(host.tap({75, 75}));
        EXPECT_EQ(tapped, "below");
    }
}
