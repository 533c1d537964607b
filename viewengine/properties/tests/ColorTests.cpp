#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "foundation/coding/Coding.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/ColorOption.h"

using namespace vitrane::ui;
using platform::ui::Color;

namespace {

ColorInfo decodeColor(const std::string& json)
{
    auto result = foundation::coding::decode<ColorInfo>(json);
    EXPECT_TRUE(result.isSuccess()) << json;
    return result.isSuccess() ? result.value() : ColorInfo{};
}

std::vector<std::string> keysOf(const boost::json::value& value)
{
    std::vector<std::string> keys;
    for (const auto& member : value.as_object())
        keys.emplace_back(member.key());
    return keys;
}

std::shared_ptr<testsupport::FixedContentProvider> providerWithTexts(
    std::initializer_list<std::pair<const std::string, std::string>> texts)
{
    testsupport::FixedContent content;
    content.texts.insert(texts.begin(), texts.end());
    return testsupport::FixedContentProvider::make(std::move(content));
}

// Compares channels as whole numbers of 255, the precision colours are given in.
void expectColor(const std::optional<Color>& color, int red, int green, int blue, double alpha = 1)
{
    ASSERT_TRUE(color);
    EXPECT_EQ(color->red8(), red);
    EXPECT_EQ(color->green8(), green);
    EXPECT_EQ(color->blue8(), blue);
    EXPECT_DOUBLE_EQ(color->a, alpha);
}

} // namespace

TEST(ColorInfoTests, DecodingFallsBackKeyByKeyAndTheLegacyKeyDecidesAMissingSelection)
{
    struct Case {
        const char* json;
        ColorSelection selection;
    };
    const Case cases[] = {
        {R"({})", ColorSelection::system},
        {R"({"colorSelection": "rgb"})", ColorSelection::system}, // raw values are case-sensitive
        {R"({"colorSelection": "rgb", "useRGB": true})", ColorSelection::rgb},
        {R"({"colorSelection": "Hexadecimal", "useRGB": true})", ColorSelection::hex},
        {R"({"colorSelection": "Bind Color", "useRGB": false})", ColorSelection::binding},
        {R"({"colorSelection": 3, "useRGB": "yes"})", ColorSelection::system},
        {R"({"useRGB": false})", ColorSelection::system},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeColor(c.json).colorSelection, c.selection) << c.json;

    const auto empty = decodeColor("{}");
    EXPECT_EQ(empty, ColorInfo{});
    EXPECT_EQ(empty.alpha, 1);
    EXPECT_EQ(empty.selectedRed() + empty.selectedGreen() + empty.selectedBlue(), 0);
    EXPECT_EQ(empty.color(testsupport::FixedContentProvider{}), std::nullopt);

    // Wrong types keep the defaults; the rest still decodes.
    const auto mixed = decodeColor(R"({"colorName": 5, "red": "1", "green": 0.5, "alpha": null, "hexValue": []})");
    EXPECT_EQ(mixed.colorName, "");
    EXPECT_EQ(mixed.red, 0);
    EXPECT_EQ(mixed.green, 0.5);
    EXPECT_EQ(mixed.alpha, 1);

    const auto legacy = decodeColor(R"({"useRGB": true, "red": 1})");
    EXPECT_EQ(legacy, ColorInfo("", 1, 0, 0, 1, "", ColorSelection::rgb));

    EXPECT_TRUE(foundation::coding::decode<ColorInfo>("[1, 2]").isFailure());
}

TEST(ColorInfoTests, SelectedComponentsAreDerivedUnclampedAndClampedOnAssignment)
{
    const auto orange = decodeColor(R"({"red": 1, "green": 0.5, "blue": 0, "alpha": 1, "colorSelection": "RGB"})");
    EXPECT_EQ(orange.selectedRed(), 255);
    EXPECT_EQ(orange.selectedGreen(), 127);
    EXPECT_EQ(orange.selectedBlue(), 0);
    EXPECT_EQ(decodeColor(R"({"red": 2})").selectedRed(), 510);
    EXPECT_EQ(decodeColor(R"({"red": 1.5})").selectedRed(), 382);

    struct Case {
        std::int64_t assigned;
        std::int64_t stored;
        double component;
    };
    for (const auto& c : {Case{300, 255, 1.0}, Case{-4, 0, 0.0}, Case{51, 51, 0.2}}) {
        ColorInfo color("", 0.5, 0.5, 0.5, 1, "", ColorSelection::rgb);
        color.setSelectedGreen(c.assigned);
        EXPECT_EQ(color.selectedGreen(), c.stored) << c.assigned;
        EXPECT_DOUBLE_EQ(color.green, c.component) << c.assigned;
        EXPECT_EQ(color.selectedRed(), 127); // the others stay
    }

    // Assigning a component leaves the selected one alone.
    ColorInfo color("", 1, 1, 1, 1, "", ColorSelection::rgb);
    color.red = 0;
    EXPECT_EQ(color.selectedRed(), 255);
}

TEST(ColorInfoTests, SelectedComponentsOfUnrepresentableValuesSaturate)
{
    using Limits = std::numeric_limits<std::int64_t>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double component;
        std::int64_t selected;
    };
    const Case cases[] = {{0.5, 127}, {1.0, 255}, {-0.5, -127}, {2, 510}, {nan, 0}, {inf, Limits::max()},
        {-inf, Limits::min()}, {1e300, Limits::max()}, {-1e300, Limits::min()}, {3.7e16, Limits::max()},
        {3.6e16, static_cast<std::int64_t>(3.6e16 * 255)}};
    for (const auto& c : cases)
        EXPECT_EQ(selectedComponent(c.component), c.selected) << c.component;

    EXPECT_EQ(decodeColor(R"({"red": 1e300, "blue": -1e300})").selectedRed(), Limits::max());
    EXPECT_EQ(decodeColor(R"({"red": 1e300, "blue": -1e300})").selectedBlue(), Limits::min());
    EXPECT_EQ(ColorInfo("", nan, 0, 0, 1, "", ColorSelection::rgb).selectedRed(), 0);
}

TEST(ColorInfoTests, EncodingWritesTheEightKeysAlwaysAndDropsTheLegacyKey)
{
    const auto decoded = decodeColor(R"({"useRGB": true, "red": 1, "selectedRed": 9})");
    const auto json = foundation::coding::encodeValue(decoded).value();
    EXPECT_EQ(keysOf(json),
        (std::vector<std::string>{
            "colorName", "red", "green", "blue", "alpha", "hexValue", "colorSelection", "bindingIdentifier"}));
    EXPECT_EQ(json.at("colorSelection"), "RGB");
    EXPECT_EQ(keysOf(foundation::coding::encodeValue(ColorInfo{}).value()).size(), 8u);

    const auto again = foundation::coding::decodeValue<ColorInfo>(json);
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value(), decoded);
}

TEST(ColorInfoTests, EqualityAndHashingCoverEveryField)
{
    const ColorInfo rgb("", 0, 0, 0, 1, "", ColorSelection::rgb);
    auto withHex = rgb;
    withHex.hexValue = "#fff"; // not read under rgb, still compared
    EXPECT_NE(rgb, withHex);

    auto negativeZero = rgb;
    negativeZero.red = -0.0;
    EXPECT_EQ(rgb, negativeZero);
    EXPECT_EQ(rgb.hashValue(), negativeZero.hashValue());

    auto notANumber = rgb;
    notANumber.alpha = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(notANumber, notANumber);
}

TEST(ColorInfoTests, ResolutionBySelection)
{
    const auto provider = providerWithTexts({{"c.hex", "#FF8800"}, {"c.hexAlpha", "ff880080"},
        {"c.name", "accentColor"}, {"c.grey", "systemGray (Tavos)"}, {"c.blank", "orange "}, {"c.empty", ""}});

    const auto rgb = ColorInfo("", 1.5, 0.25, -1, 0.5, "", ColorSelection::rgb).color(*provider);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(*rgb, Color::rgb(1.5, 0.25, -1, 0.5)); // passed on unclamped

    const auto hex
        = [&](const char* text) { return ColorInfo("", 0, 0, 0, 1, text, ColorSelection::hex).color(*provider); };
    expectColor(hex("#1a2B3c"), 26, 43, 60);
    expectColor(hex("1A2B3C80"), 26, 43, 60, 128 / 255.0);
    expectColor(hex(" \n#1a2b3c\t"), 26, 43, 60);
    expectColor(hex("##1a2b#3c"), 26, 43, 60);
    expectColor(hex("0x1A2B"), 0, 26, 43); // six characters, read with the prefix
    for (const char* none : {"", "1A2B3", "1A2B3C8", "1A2B3C80FF", "zz2b3c", "#", "ff88é",
             "12345\u0301"}) // five characters, one of them with a combining accent
        EXPECT_EQ(hex(none), std::nullopt) << none;

    const auto named
        = [&](const char* name) { return ColorInfo(name, 0, 0, 0, 1, "", ColorSelection::system).color(*provider); };
    expectColor(named("systemGray (Tavos)"), 142, 142, 147);
    EXPECT_EQ(named("red"), Color::red());
    for (const char* none : {"systemGray", "default", "teal (Tavos)", "Red", "red ", ""})
        EXPECT_EQ(named(none), std::nullopt) << none;

    const auto bound = [&](const char* binding) {
        ColorInfo color;
        color.colorSelection = ColorSelection::binding;
        color.bindingIdentifier = binding;
        color.colorName = "red"; // not read under the binding selection
        return color.color(*provider);
    };
    expectColor(bound("c.hex"), 255, 136, 0);
    expectColor(bound("c.hexAlpha"), 255, 136, 0, 128 / 255.0);
    EXPECT_EQ(bound("c.name"), Color::accentColor());
    expectColor(bound("c.grey"), 142, 142, 147);
    for (const char* none : {"c.blank", "c.empty", "c.unbound", ""})
        EXPECT_EQ(bound(none), std::nullopt) << none;
}

TEST(ColorOptionTests, EveryNameHasItsRowsColourKind)
{
    const auto all = foundation::allCases<ColorOption>();
    ASSERT_EQ(all.size(), 74u);
    // Rows with a standard colour, and rows with a colour of their own.
    auto inRanges = [](std::size_t row, std::initializer_list<std::pair<int, int>> ranges) {
        for (const auto& [low, high] : ranges) {
            if (static_cast<int>(row) >= low && static_cast<int>(row) <= high)
                return true;
        }
        return false;
    };
    for (std::size_t row = 0; row < all.size(); ++row) {
        const auto option = all[row];
        EXPECT_EQ(foundation::fromRawValue<ColorOption>(foundation::rawValue(option)), option);
        const bool standard = inRanges(row, {{1, 5}, {14, 22}});
        const bool own = inRanges(row, {{6, 13}, {23, 26}, {28, 31}, {38, 41}, {46, 53}, {55, 73}});
        for (const auto appearance : {Appearance::light, Appearance::dark}) {
            EXPECT_EQ(standardColor(option).has_value(), standard) << row;
            EXPECT_EQ(platformColor(option, appearance).has_value(), own) << row;
            EXPECT_EQ(colorNamed(foundation::rawValue(option), appearance).has_value(), standard || own) << row;
        }
    }
    EXPECT_EQ(foundation::rawValue(ColorOption::indigo), "indigo");
    EXPECT_EQ(foundation::rawValue(ColorOption::textColor), "textColor (Orvek)");
    EXPECT_EQ(foundation::rawValue(ColorOption::defaultColor), "default");
}

TEST(ColorOptionTests, SemanticColoursFollowTheAppearanceAndFixedOnesDoNot)
{
    EXPECT_NE(colorNamed("label", Appearance::light), colorNamed("label", Appearance::dark));
    EXPECT_NE(colorNamed("windowBackgroundColor (Orvek)", Appearance::light),
        colorNamed("windowBackgroundColor (Orvek)", Appearance::dark));
    for (const char* fixed :
        {"systemGray (Tavos)", "systemBackground (Tavos)", "secondarySystemBackground (Tavos)", "brown", "red"})
        EXPECT_EQ(colorNamed(fixed, Appearance::light), colorNamed(fixed, Appearance::dark)) << fixed;
    EXPECT_EQ(colorNamed("systemBackground (Tavos)"), Color::white());
    EXPECT_EQ(colorNamed("secondarySystemBackground (Tavos)"), Color::rgb(0.96, 0.96, 0.968));

    // A bound colour name resolves in the appearance asked for.
    const auto provider = providerWithTexts({{"c.label", "label"}});
    ColorInfo bound;
    bound.colorSelection = ColorSelection::binding;
    bound.bindingIdentifier = "c.label";
    EXPECT_EQ(bound.color(*provider, Appearance::dark), colorNamed("label", Appearance::dark));
}
