#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json.hpp>

#include "foundation/coding/Coding.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "viewengine/properties/AccessibilityInfo.h"
#include "viewengine/properties/BackgroundImageInfo.h"
#include "viewengine/properties/BackgroundStyle.h"
#include "viewengine/properties/ColorScheme.h"
#include "viewengine/properties/FlexibleFrameInfo.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/properties/QVUITextStyle.h"

using namespace vitrane::ui;

namespace {

template <typename T> T decoded(const std::string& json)
{
    auto result = foundation::coding::decode<T>(json);
    EXPECT_TRUE(result.isSuccess()) << json;
    return result.isSuccess() ? result.value() : T{};
}

template <typename T> boost::json::value encoded(const T& value)
{
    auto result = foundation::coding::encodeValue(value);
    EXPECT_TRUE(result.isSuccess());
    return result.isSuccess() ? result.value() : boost::json::value{};
}

} // namespace

TEST(FontInfoTests, NormalizingReplacesDesignSystemStyles)
{
    struct Case {
        const char* json;
        const char* name;
        double size;
        const char* weight;
    };
    const Case cases[] = {
        {R"({"fontName": "tavos-body"})", "body", -1, ""},
        {R"({"fontName": "quelm-body"})", "body", -1, ""},
        {R"({"fontName": "tavos-subhead"})", "subheadline", -1, ""},
        {R"({"fontName": "tavos-headline"})", "headline", -1, "semibold"},
        {R"({"fontName": "tavos-headline", "fontWeight": "bold"})", "headline", -1, "bold"},
        {R"({"fontName": "quelm-body-tight", "fontSize": 30})", "body", -1, ""},
        {R"({"fontName": "tavos-xxx-large-title"})", "", 40, ""},
        {R"({"fontName": "quelm-headline", "fontSize": 12})", "", 32, "semibold"},
        {R"({"fontName": "quelm-quote"})", "", 28, ""},
        {R"({"fontName": "Avenir", "fontSize": 12, "fontWeight": "ultralight"})", "Avenir", 12, "ultraLight"},
        {R"({"fontName": "tavos-title-1", "fontWeight": "ultralight"})", "title", -1, "ultraLight"},
        {R"({"fontWeight": "Ultralight"})", "", -1, "Ultralight"},
        {R"({"fontName": "quelm-headline-standalon", "fontSize": 9})", "quelm-headline-standalon", 9, ""},
    };
    for (const auto& c : cases) {
        auto font = decoded<FontInfo>(c.json);
        font.normalizeTextStyle();
        EXPECT_EQ(font.fontName(), c.name) << c.json;
        EXPECT_EQ(font.fontSize, c.size) << c.json;
        EXPECT_EQ(font.fontWeight, c.weight) << c.json;
    }
    EXPECT_EQ(foundation::allCases<QVUITextStyle>().size(), 34u);
}

TEST(FontInfoTests, AssigningANameDropsTheSizeButReadingDoesNot)
{
    FontInfo font;
    font.fontSize = 20;
    font.setFontName("title");
    EXPECT_EQ(font.fontSize, -1);

    for (const char* json : {R"({"fontSize": 20, "fontName": "title"})", R"({"fontName": "title", "fontSize": 20})"})
        EXPECT_EQ(decoded<FontInfo>(json).fontSize, 20) << json;
}

TEST(FontInfoTests, CodingIsLenientAndSparse)
{
    EXPECT_EQ(decoded<FontInfo>("{}"), FontInfo{});
    EXPECT_EQ(decoded<FontInfo>(R"({"fontSize": "12", "isScalingCustomFont": 0})"), FontInfo{});
    EXPECT_EQ(encoded(FontInfo{}), boost::json::value(boost::json::object{}));
    // One shared default description, equal to a fresh one.
    EXPECT_EQ(&FontInfo::defaultValue(), &FontInfo::defaultValue());
    EXPECT_EQ(FontInfo::defaultValue(), FontInfo{});

    FontInfo named;
    named.fontDescriptorName = "Avenir-Heavy";
    named.fontSize = 24;
    named.isScalingCustomFont = false;
    EXPECT_EQ(encoded(named),
        boost::json::parse(
            R"({"fontDescriptorName": "Avenir-Heavy", "fontSize": 24.0, "isScalingCustomFont": false})"));
    EXPECT_EQ(decoded<FontInfo>(boost::json::serialize(encoded(named))), named);

    auto fixed = FontInfo{};
    fixed.isScalingCustomFont = false;
    EXPECT_NE(fixed, FontInfo{});
}

TEST(FontInfoTests, TextStylesAndWeights)
{
    FontInfo font;
    EXPECT_EQ(font.textStyleFont(), std::nullopt);
    font.setFontName("subhead");
    EXPECT_EQ(font.textStyleFont(), std::nullopt);
    font.setFontName("title2");
    EXPECT_EQ(font.textStyleFont(), platform::ui::Font::title2());
    EXPECT_EQ(foundation::fromRawValue<SystemFont>("Body"), std::nullopt);

    for (const auto weight :
        {platform::ui::FontWeight::ultraLight, platform::ui::FontWeight::semibold, platform::ui::FontWeight::black})
        EXPECT_EQ(fontWeightNamed(fontWeightName(weight)), weight);
    EXPECT_EQ(fontWeightNamed("Bold"), std::nullopt);
    EXPECT_EQ(fontWeightNamed("ultralight"), std::nullopt);
}

TEST(FlexibleFrameInfoTests, MissingOrBadBoundsAreUnsetAndAllSixAreWritten)
{
    EXPECT_EQ(decoded<FlexibleFrameInfo>("{}"), FlexibleFrameInfo{});
    const auto frame = decoded<FlexibleFrameInfo>(R"({"minWidth": "10", "maxWidth": 300, "idealHeight": 0})");
    EXPECT_EQ(frame.minWidth, -1);
    EXPECT_EQ(frame.maxWidth, 300);
    EXPECT_EQ(frame.idealHeight, 0);
    EXPECT_EQ(encoded(FlexibleFrameInfo{}),
        boost::json::parse(R"({"minWidth": -1.0, "maxWidth": -1.0, "minHeight": -1.0, "maxHeight": -1.0,
                               "idealWidth": -1.0, "idealHeight": -1.0})"));
}

TEST(BackgroundImageInfoTests, CodingAgainstTheDefaultDescription)
{
    EXPECT_EQ(decoded<BackgroundImageInfo>("{}"), BackgroundImageInfo::defaultValue());
    EXPECT_TRUE(decoded<BackgroundImageInfo>(R"({"isResizable": "false"})").isResizable);
    EXPECT_EQ(
        decoded<BackgroundImageInfo>(R"({"aspectRatioContentMode": "Fill"})").aspectRatioContentMode, std::nullopt);
    EXPECT_EQ(encoded(BackgroundImageInfo{}), boost::json::value(boost::json::object{}));

    struct Case {
        BackgroundImageInfo info;
        const char* json;
    };
    const auto with = [](auto change) {
        BackgroundImageInfo info;
        change(info);
        return info;
    };
    const auto fit = with([](auto& info) { info.aspectRatioContentMode = ContentMode::fit; });
    const Case cases[] = {
        {with([](auto& info) { info.aspectRatioContentMode = ContentMode::fill; }),
            R"({"aspectRatioContentMode": "fill"})"},
        {with([](auto& info) { info.ignoreAccessibilityInvertColor = false; }),
            R"({"ignoreAccessibilityInvertColor": false})"},
        {with([](auto& info) {
             info.imageBinding = "hero";
             info.isResizable = false;
         }),
            R"({"imageBinding": "hero", "isResizable": false})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.info), boost::json::parse(c.json)) << c.json;
        EXPECT_EQ(decoded<BackgroundImageInfo>(c.json), c.info) << c.json;
    }
    EXPECT_NE(BackgroundImageInfo{}, fit);
}

TEST(AccessibilityInfoTests, FieldsFallBackOnTheirOwnAndOptionalsAreWrittenWhenPresent)
{
    EXPECT_EQ(decoded<AccessibilityInfo>(R"({"accessibilityTrait": "Button"})"), AccessibilityInfo{});
    EXPECT_EQ(decoded<AccessibilityInfo>(R"({"accessibilityTrait": "button"})").accessibilityTrait,
        QVUIAccessibilityTrait::button);
    EXPECT_EQ(decoded<AccessibilityInfo>(R"({"accessibilityLabel": 4, "accessibilitySortPriority": "1"})"),
        AccessibilityInfo{});
    EXPECT_EQ(
        decoded<AccessibilityInfo>(R"({"accessibilityLabelTokens": [{"token": "${a}"}, 3]})"), AccessibilityInfo{});

    EXPECT_EQ(encoded(AccessibilityInfo{}),
        boost::json::parse(R"({"accessibilityIgnoresInvertColors": false, "accessibilitySortPriority": 0.0,
                               "accessibilityLabelTokens": [], "accessibilityHintTokens": []})"));

    AccessibilityInfo full;
    full.accessibilityLabel = "a11y.label";
    full.accessibilityHint = "";
    full.accessibilityTrait = QVUIAccessibilityTrait::staticText;
    full.accessibilityChildBehaviour = QVUIAccessibilityChildBehaviour::combine;
    full.accessibilitySortPriority = 2;
    full.accessibilityLabelTokens = {{"${n}", "name"}};
    const auto json = encoded(full);
    EXPECT_EQ(json.at("accessibilityHint"), "");
    EXPECT_FALSE(json.as_object().contains("accessibilityName"));
    EXPECT_EQ(
        json.at("accessibilityLabelTokens"), boost::json::parse(R"([{"token": "${n}", "bindingIdentifier": "name"}])"));
    EXPECT_EQ(decoded<AccessibilityInfo>(boost::json::serialize(json)), full);
    EXPECT_EQ(decoded<AccessibilityInfo>(boost::json::serialize(json)).hashValue(), full.hashValue());

    EXPECT_EQ(displayName(QVUIAccessibilityTrait::allowsDirectInteraction), "Allows Direct Interaction");
    EXPECT_EQ(displayName(QVUIAccessibilityChildBehaviour::contain), "Contain");
    using platform::ui::AccessibilityChildBehavior;
    for (const auto& [behaviour, runtime] :
        {std::pair(QVUIAccessibilityChildBehaviour::ignore, AccessibilityChildBehavior::ignore),
            std::pair(QVUIAccessibilityChildBehaviour::contain, AccessibilityChildBehavior::contain),
            std::pair(QVUIAccessibilityChildBehaviour::combine, AccessibilityChildBehavior::combine)})
        EXPECT_EQ(accessibilityChildBehavior(behaviour), runtime) << foundation::rawValue(behaviour);
    EXPECT_EQ(foundation::fromRawValue<AccessibilityVisibility>("Disabled"), std::nullopt);
    EXPECT_EQ(foundation::fromRawValue<AccessibilityVisibility>("disabled"), AccessibilityVisibility::disabled);
}

TEST(AccessibilityTraitTests, ADeclaredTraitTakesThePlaceOfTheKindsTraitInTheRuntime)
{
    for (const auto kind : foundation::allCases<ViewType>()) {
        const auto trait = defaultAccessibilityTraits(kind);
        switch (kind) {
        case ViewType::image:
        case ViewType::systemImage:
            EXPECT_EQ(trait, "isImage");
            break;
        case ViewType::text:
            EXPECT_EQ(trait, "isStaticText");
            break;
        case ViewType::button:
            EXPECT_EQ(trait, "isButton");
            break;
        default:
            EXPECT_EQ(trait, "") << foundation::rawValue(kind);
        }
    }
    EXPECT_EQ(foundation::fromRawValue<QVUIAccessibilityTrait>("Button"), std::nullopt);

    // What a view does with a declared trait: the kind's trait out, the declared one in.
    using namespace platform::ui;
    ViewHost host(
        VStack({Button("Compare", [] {})
                    .accessibilityRemoveTraits(std::string(defaultAccessibilityTraits(ViewType::button)))
                    .accessibilityAddTraits(std::string(accessibilityTraits(QVUIAccessibilityTrait::link))),
            Text("Offers").accessibilityAddTraits(std::string(accessibilityTraits(QVUIAccessibilityTrait::header)))}),
        {400, 200});
    EXPECT_EQ(host.accessibilityTree().description(),
        "window\n"
        "  button \"Compare\" [isLink]\n"
        "  label \"Offers\" [isHeader]\n");
}

TEST(StyleEnumerationTests, RawValuesAreExactAndListedInOrder)
{
    EXPECT_TRUE(foundation::coding::decode<ColorScheme>(R"("Dark")").isFailure());
    EXPECT_EQ(decoded<ColorScheme>(R"("dark")"), ColorScheme::dark);
    EXPECT_EQ(colorSchemeValue(ColorScheme::inherited), std::nullopt);
    EXPECT_EQ(colorSchemeValue(ColorScheme::dark), Appearance::dark);
    EXPECT_EQ(foundation::allCases<ColorScheme>(),
        (std::array{ColorScheme::inherited, ColorScheme::light, ColorScheme::dark}));
    EXPECT_EQ(
        foundation::allCases<ColorSchemeScope>(), (std::array{ColorSchemeScope::global, ColorSchemeScope::children}));
    EXPECT_EQ(displayName(ColorSchemeScope::children), "Children");

    EXPECT_TRUE(foundation::coding::decode<BackgroundStyle>(R"("solid")").isFailure());
    EXPECT_EQ(decoded<BackgroundStyle>(R"("Linear Gradient")"), BackgroundStyle::linearGradient);
    EXPECT_EQ(foundation::allCases<BackgroundStyle>().size(), 5u);
    EXPECT_EQ(identifier(ForegroundStyle::linearGradient), "Linear Gradient");
}
