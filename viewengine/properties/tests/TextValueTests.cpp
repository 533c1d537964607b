#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/SelectionInfo.h"
#include "viewengine/properties/TextValue.h"

using namespace vitrane::ui;
using testsupport::FixedContentProvider;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

using Texts = std::map<std::string, std::string, std::less<>>;

// A page with a provider serving the given texts and the given state properties.
struct Page {
    explicit Page(Texts texts = {})
        : provider(content(std::move(texts)))
    {
    }

    static FixedContentProvider::Content content(Texts texts)
    {
        FixedContentProvider::Content content;
        content.texts = std::move(texts);
        return content;
    }

    std::shared_ptr<StateProperty> add(const std::string& key)
    {
        auto property = std::make_shared<StateProperty>();
        properties[key] = property;
        return property;
    }

    TextBindingContext context() const { return {provider, ViewData::defaultNode(), properties}; }

    std::string format(
        const TextValueSource& source, const TextTokens& tokens = {}, const std::vector<std::string>& legal = {}) const
    {
        return formatTextValue(source, tokens, legal, context());
    }
    std::string replacing(std::string text, const TextTokens& tokens, const std::vector<std::string>& legal = {}) const
    {
        return replacingTokens(std::move(text), tokens, legal, context());
    }

    FixedContentProvider provider;
    StateProperties properties;
};

// Where a text comes from; the first one given wins.
TextValueSource source(std::optional<DateTextFormat> date, const SliderContent* slider = nullptr,
    const StepperContent* stepper = nullptr, std::string_view content = {})
{
    TextValueSource source;
    source.date = date;
    source.slider = slider;
    source.stepper = stepper;
    source.content = content;
    return source;
}

} // namespace

TEST(TextValueTests, DecimalTextTruncatesOrRounds)
{
    struct Case {
        double value;
        std::int64_t places;
        const char* text;
    };
    const Case cases[] = {
        {256.9, 0, "256"},
        {-2.7, 0, "-2"},
        {-0.4, -3, "0"},
        {2, 2, "2.0"},
        {2.456, 2, "2.46"},
        {0.5, 1, "0.5"},
        {0.125, 2, "0.13"}, // halves away from zero
        {-0.125, 2, "-0.13"},
        {1234567.891, 1, "1234567.9"},
        // Values no slider holds: saturated whole parts, unrounded when the rounding overflows.
        {notANumber, 0, "0"},
        {infinity, 0, "9223372036854775807"},
        {-infinity, 0, "-9223372036854775808"},
        {1e19, 0, "9223372036854775807"},
        {-1e19, 0, "-9223372036854775808"},
        {-9223372036854775808.0, 0, "-9223372036854775808"},
        {1.5, 400, "1.5"},
        {2, std::numeric_limits<std::int64_t>::max(), "2.0"},
        {1e300, 10, "1e+300"},
        {notANumber, 2, "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalText(c.value, c.places), c.text) << c.value << " with " << c.places;
}

TEST(TextValueTests, SliderAndStepperValuesFillTheirTemplate)
{
    Page page({{"%@ GB", "%@ GB"}, {"twice", "%@ of %@"}, {"literal", "100%"}});
    page.add("slider")->sliderValue = 256.9;
    page.add("stepper")->stepperValue = 2.456;
    page.add("both")->sliderValue = 7;

    struct Case {
        SliderContent slider;
        const char* text;
    };
    const Case cases[] = {
        {{"%@ GB", "slider", 0}, "256 GB"},
        {{"%@ GB", "slider", 2}, "256.9 GB"},
        {{"%@ GB", "missing", 0}, "0 GB"},
        {{"twice", "both", 1}, "7.0 of 7.0"},
        {{"literal", "slider", 0}, "100%"},
        {{"unbound", "slider", 0}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.format(source(std::nullopt, &c.slider)), c.text) << c.slider.sliderText;

    const StepperContent stepper{"stepper", "%@ GB", 2};
    EXPECT_EQ(page.format(source(std::nullopt, nullptr, &stepper)), "2.46 GB");
    // A stepper reads the stepper value, not the slider value, of its record.
    const StepperContent sliderRecord{"slider", "%@ GB", 0};
    EXPECT_EQ(page.format(source(std::nullopt, nullptr, &sliderRecord)), "0 GB");
}

TEST(TextValueTests, TheFirstSourceGivenWins)
{
    Page page({{"%@ GB", "%@ GB"}, {"title", "Hello ${name}"}, {"name.binding", "Ann"}});
    page.add("picker")->selectedDate = defaultSelectedDate();
    page.add("slider")->sliderValue = 3;
    page.add("stepper")->stepperValue = 4;
    const SliderContent slider{"%@ GB", "slider", 0};
    const StepperContent stepper{"stepper", "%@ GB", 0};
    const DateTextFormat date{"picker", "yyyy-MM-dd HH:mm"};

    EXPECT_EQ(page.format(source(date, &slider, &stepper, "title")), "2000-01-01 12:00");
    EXPECT_EQ(page.format(source(std::nullopt, &slider, &stepper, "title")), "3 GB");
    EXPECT_EQ(page.format(source(std::nullopt, nullptr, &stepper, "title")), "4 GB");
    EXPECT_EQ(page.format(source(std::nullopt, nullptr, nullptr, "title")), "Hello ${name}");
    // Placeholders are replaced whatever the source.
    EXPECT_EQ(page.format(source(std::nullopt, nullptr, nullptr, "title"), {{"${name}", "name.binding"}}), "Hello Ann");
}

TEST(TextValueTests, DatesUseTheirPatternAndTheClockWithoutAPicker)
{
    platform::ManualClock clock(std::chrono::sys_days{std::chrono::year{2031} / 7 / 15} + std::chrono::hours{12});
    platform::ScopedClock installed(clock);
    Page page;
    page.add("picker")->selectedDate = defaultSelectedDate();

    EXPECT_EQ(page.format(source(DateTextFormat{"other", "yyyy-MM"})), "2031-07");
    EXPECT_EQ(page.format(source(DateTextFormat{"picker", "d/M/yy 'at' H"})), "1/1/00 at 12");
    // Letters of other formatting languages are no instructions here.
    EXPECT_EQ(page.format(source(DateTextFormat{"picker", "'%s %n %@' yyyy"})), "%s %n %@ 2000");
    EXPECT_EQ(page.format(source(DateTextFormat{"picker", ""})), "");
    EXPECT_EQ(formattedDate(defaultSelectedDate(), "yyyy '' 'quoted'"), "2000 ' quoted");
    // A letter that is no pattern field gives no text rather than a guess.
    EXPECT_EQ(formattedDate(defaultSelectedDate(), "yyyy ooo"), "");
}

TEST(TextValueTests, PlaceholdersAreDollarBracesAroundNoBraces)
{
    struct Case {
        const char* text;
        std::vector<std::string_view> placeholders;
    };
    const Case cases[] = {
        {"${ }", {"${ }"}},
        {"${}", {}},
        {"${a{b}", {}},
        {"$${x}", {"${x}"}},
        {"${a}${b} and ${a}", {"${a}", "${b}", "${a}"}},
        {"${a} ${b", {"${a}"}},
        {"${a}}", {"${a}"}},
        {"{${a\nb}}", {"${a\nb}"}},
        {"$ {a} $", {}},
        {"${é€}", {"${é€}"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenPlaceholders(c.text), c.placeholders) << c.text;

    // Long hostile texts are scanned in one pass.
    std::string open;
    for (int i = 0; i < 200000; ++i)
        open += "${";
    EXPECT_TRUE(tokenPlaceholders(open).empty());
    const std::string wide = "${" + std::string(1'000'000, 'a');
    EXPECT_TRUE(tokenPlaceholders(wide).empty());
    EXPECT_EQ(tokenPlaceholders(wide + "}").size(), 1u);
}

TEST(TextValueTests, TokensReplaceTheirPlaceholdersInOrder)
{
    Page page({{"price", "$999"}, {"a.value", "x ${b}"}, {"b.value", "y"}, {"b.link", "${a}"}, {"one", "1"},
        {"loop", "${a}${a}"}});
    const TextTokens priceToken{{"${price}", "price"}};
    struct Case {
        const char* text;
        TextTokens tokens;
        std::vector<std::string> legal;
        const char* result;
    };
    const Case cases[] = {
        {"No dollar {price}", priceToken, {}, "No dollar {price}"},
        {"${price} only", {}, {}, "${price} only"},
        {"${price} and ${price}", priceToken, {}, "$999 and $999"},
        {"${price} ${unknown}", priceToken, {}, "$999 ${unknown}"},
        {"${price}", {{"${price}", "unbound"}}, {}, ""},
        {"${price}${disclaimer}", {{"${price}", "price"}, {"${disclaimer}", "one"}}, {"${disclaimer}"},
            "$999${disclaimer}"},
        // A replacement's placeholder is replaced with one that was there before...
        {"${a} ${b}", {{"${a}", "a.value"}, {"${b}", "b.value"}}, {}, "x y y"},
        // ...but not when it only came with a replacement.
        {"${a}", {{"${a}", "a.value"}, {"${b}", "b.value"}}, {}, "x ${b}"},
        // A later match of a placeholder replaces what an earlier replacement brought back.
        {"${a} ${b} ${a}", {{"${a}", "one"}, {"${b}", "b.link"}}, {}, "1 1 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.replacing(c.text, c.tokens, c.legal), c.result) << c.text;
}

TEST(TextValueTests, ThousandsOfPlaceholdersTakeBoundedWork)
{
    Page page(Texts{{"one", "1"}, {"a", "${b}"}, {"b", "${a}"}});
    std::string same;
    std::string pair;
    for (int i = 0; i < 20'000; ++i) {
        same += "${a} ";
        pair += "${a}${b}";
    }
    // The placeholder is found again and again; once replaced, it is not searched for again.
    std::string ones;
    for (int i = 0; i < 20'000; ++i)
        ones += "1 ";
    EXPECT_EQ(page.replacing(same, {{"${a}", "one"}}), ones);
    // Two placeholders that bring each other back change the text at every step; the search
    // stops after a bounded amount of text.
    const auto swapped = page.replacing(pair, {{"${a}", "a"}, {"${b}", "b"}});
    EXPECT_EQ(swapped.size(), pair.size());
}

TEST(TextValueTests, ATokenThatRepeatsItselfStopsGrowingAtTheLimit)
{
    Page page(Texts{{"loop", "${a}${a}"}});
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += "${a} ";
    const auto result = page.replacing(text, {{"${a}", "loop"}});
    EXPECT_GT(result.size(), text.size());
    EXPECT_LE(result.size(), maximumTokenTextLength);
    EXPECT_NE(result.find("${a}"), std::string::npos);
}
