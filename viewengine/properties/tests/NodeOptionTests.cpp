#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/graphics/Shape.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/properties/AlignmentNames.h"
#include "viewengine/properties/AxisOptions.h"
#include "viewengine/properties/BlurEffectStyle.h"
#include "viewengine/properties/ClipStyle.h"
#include "viewengine/properties/ClosedRange.h"
#include "viewengine/properties/ControlStyles.h"
#include "viewengine/properties/DateInfo.h"
#include "viewengine/properties/DisclosureGroupConfiguration.h"
#include "viewengine/properties/ImageOptions.h"

using namespace vitrane::ui;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

namespace {

// Every case reads back from its raw value, and each of the other texts fails.
template <typename E> void expectExactRawValues(std::initializer_list<const char*> others)
{
    for (const auto value : foundation::allCases<E>())
        EXPECT_EQ(testsupport::roundTripped(value), value) << foundation::rawValue(value);
    for (const char* text : others)
        EXPECT_TRUE(failsToDecode<E>(boost::json::serialize(boost::json::value(text)))) << text;
}

} // namespace

TEST(AxisOptionsTests, WrittenAsAOneOfObject)
{
    EXPECT_EQ(encoded(AxisOptions::vertical), parsedJson(R"({"vertical": {}})"));
    struct Case {
        const char* json;
        std::optional<AxisOptions> options;
    };
    const Case cases[] = {
        {R"({"both": {}, "note": 1})", AxisOptions::both},
        {R"({"horizontal": {"x": 1}})", AxisOptions::horizontal},
        {R"("both")", std::nullopt},
        {"{}", std::nullopt},
        {R"({"both": {}, "vertical": {}})", std::nullopt},
        {R"({"horizontal": 1})", std::nullopt},
        {R"({"horizontal": "h"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = foundation::coding::decode<AxisOptions>(c.json);
        EXPECT_EQ(result.isSuccess() ? std::optional(result.value()) : std::nullopt, c.options) << c.json;
    }
    const auto twoKeys = foundation::coding::decode<AxisOptions>(R"({"both": {}, "vertical": {}})");
    ASSERT_TRUE(twoKeys.isFailure());
    EXPECT_EQ(twoKeys.error().kind, foundation::coding::CodingError::Kind::typeMismatch);
    EXPECT_EQ(twoKeys.error().debugDescription, "Invalid number of keys found, expected one.");

    EXPECT_EQ(axisSet(AxisOptions::both), platform::ui::AxisSet::both());
    EXPECT_EQ(axisSet(AxisOptions::horizontal), platform::ui::AxisSet::onlyHorizontal());
    EXPECT_EQ(displayName(AxisOptions::vertical), "Vertical");
}

TEST(AlignmentNameTests, UnknownNamesGiveCenter)
{
    using platform::ui::Alignment;
    using H = platform::ui::HorizontalAlignment;
    using V = platform::ui::VerticalAlignment;
    EXPECT_EQ(alignmentFromName("bottomTrailing"), Alignment::bottomTrailing());
    EXPECT_EQ(alignmentFromName("leading"), Alignment::leading());
    EXPECT_EQ(horizontalAlignmentFromName("trailing"), H::trailing);
    EXPECT_EQ(verticalAlignmentFromName("firstTextBaseline"), V::firstTextBaseline);
    EXPECT_EQ(verticalAlignmentFromName("lastTextBaseline"), V::lastTextBaseline);
    for (const char* name : {"", "center", "Top", "TopLeading", "firstTextBaseline", "top "}) {
        EXPECT_EQ(alignmentFromName(name), Alignment::center()) << name;
    }
    for (const char* name : {"", "Leading", "top", "center"})
        EXPECT_EQ(horizontalAlignmentFromName(name), H::center) << name;
    for (const char* name : {"", "leading", "Top", "center"})
        EXPECT_EQ(verticalAlignmentFromName(name), V::center) << name;
}

TEST(StyleEnumerationTests, RawValuesAreMatchedExactly)
{
    expectExactRawValues<BlurEffectStyle>(
        {"extraLight", "dark", "System Ultra Thick Material (zudOS only)", "System Ultra Thick Material"});
    EXPECT_EQ(foundation::allCases<BlurEffectStyle>().size(), 22u);
    EXPECT_EQ(decoded<BlurEffectStyle>(R"("Extra Light")"), BlurEffectStyle::extraLight);
    EXPECT_EQ(decoded<BlurEffectStyle>("\"System Ultra Thick Material Light(zudOS only)\""),
        BlurEffectStyle::systemUltraThickMaterialLight);
    EXPECT_EQ(displayName(BlurEffectStyle::systemThinMaterialDark), "System Thin Material Dark");

    expectExactRawValues<ButtonPressStyle>({"default", "scale", "none", ""});
    expectExactRawValues<ClipStyle::ClipShape>({"circle", "capsule"});
    expectExactRawValues<ActivityIndicatorStyle>({"medium", "large"});
    expectExactRawValues<QVUIToggleStyle>({"custom", "default"});
    expectExactRawValues<ImageClass>({"fullBleed", "Icon", " "});
    expectExactRawValues<MatchedGeometryProperty>({"Frame"});
    expectExactRawValues<DisclosureGroupViewStyle>({"Custom", "Default"});
    EXPECT_EQ(displayName(ActivityIndicatorStyle::large), "Large");
    EXPECT_EQ(displayName(ButtonPressStyle::scale), "Scale");
    EXPECT_EQ(identifier(QVUIToggleStyle::custom), "Custom");
    EXPECT_EQ(encoded(ImageClass::default_), boost::json::value(""));
    EXPECT_EQ(encoded(ImageClass::fullBleed), boost::json::value("full-bleed"));
    EXPECT_EQ(encoded(std::set<MatchedGeometryProperty>{MatchedGeometryProperty::size, MatchedGeometryProperty::frame}),
        parsedJson(R"(["frame", "size"])"));
}

TEST(StyleEnumerationTests, OnlyDarkAndLightMaterialsForceAScheme)
{
    int dark = 0;
    int light = 0;
    for (const auto style : foundation::allCases<BlurEffectStyle>()) {
        const std::string text(foundation::rawValue(style));
        const auto scheme = colorScheme(style);
        const bool named = text.find("Dark") != std::string::npos || text.find("Light") != std::string::npos;
        EXPECT_EQ(scheme.has_value(), named && style != BlurEffectStyle::extraLight) << text;
        dark += scheme == Appearance::dark ? 1 : 0;
        light += scheme == Appearance::light ? 1 : 0;
    }
    EXPECT_EQ(dark, 7);
    EXPECT_EQ(light, 6);
    EXPECT_EQ(colorScheme(BlurEffectStyle::dark), Appearance::dark);
    EXPECT_EQ(colorScheme(BlurEffectStyle::systemChromeMaterialLight), Appearance::light);
}

TEST(ClipStyleTests, KeysFallBackAndOnlyChangesAreWritten)
{
    using S = ClipStyle::ClipShape;
    EXPECT_EQ(decoded<ClipStyle>(R"({"clippingShape": "circle"})"), ClipStyle{});
    EXPECT_EQ(
        decoded<ClipStyle>(R"({"clippingShape": "Ellipse", "antialiased": "no"})"), (ClipStyle{S::ellipse, true}));
    EXPECT_EQ(decoded<ClipStyle>(R"({"antialiased": false})"), (ClipStyle{S::rectangle, false}));
    EXPECT_TRUE(failsToDecode<ClipStyle>(R"("Capsule")"));
    EXPECT_EQ(encoded(ClipStyle{}), parsedJson("{}"));
    EXPECT_EQ(encoded(ClipStyle{S::capsule, true}), parsedJson(R"({"clippingShape": "Capsule"})"));
    expectRoundTrip(ClipStyle{S::circle, false});

    EXPECT_EQ(anyShape(S::capsule), platform::ui::Shape::capsule(platform::ui::RoundedCornerStyle::continuous));
    EXPECT_EQ(anyShape(S::rectangle), platform::ui::Shape::rectangle());
    EXPECT_EQ(anyShape(S::ellipse), platform::ui::Shape::ellipse());
}

TEST(ImageOptionTests, TextsSelectOptionsExactly)
{
    struct Case {
        const char* text;
        ImageScale scale;
        ImageInterpolation interpolation;
        std::optional<platform::ui::ContentMode> contentMode;
    };
    using C = platform::ui::ContentMode;
    const Case cases[] = {
        {"", ImageScale::medium, ImageInterpolation::none, C::fit},
        {"small", ImageScale::small, ImageInterpolation::none, C::fit},
        {"Large", ImageScale::medium, ImageInterpolation::none, C::fit},
        {"large", ImageScale::large, ImageInterpolation::none, C::fit},
        {"medium", ImageScale::medium, ImageInterpolation::medium, C::fit},
        {"high", ImageScale::medium, ImageInterpolation::high, C::fit},
        {"none", ImageScale::medium, ImageInterpolation::none, std::nullopt},
        {"fill", ImageScale::medium, ImageInterpolation::none, C::fill},
        {"Fill", ImageScale::medium, ImageInterpolation::none, C::fit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(imageScaleValue(c.text), c.scale) << c.text;
        EXPECT_EQ(interpolationValue(c.text), c.interpolation) << c.text;
        EXPECT_EQ(contentModeValue(c.text), c.contentMode) << c.text;
    }
    EXPECT_TRUE(isTemplateRenderingMode("template"));
    EXPECT_FALSE(isTemplateRenderingMode("Template"));
    EXPECT_EQ(buttonStyleNamed("defaultType"), ButtonStyleName::defaultType);
    EXPECT_EQ(buttonStyleNamed("borderless"), ButtonStyleName::borderless);
    EXPECT_EQ(buttonStyleNamed("default"), std::nullopt);
    EXPECT_EQ(buttonStyleNamed("Plain"), std::nullopt);
}

TEST(DateAndRangeTests, DateInfoKeysFallBackToEmptyTexts)
{
    EXPECT_EQ(DateInfo::defaultValue(), (DateInfo{"", "MMM d, yyyy h:mm a"}));
    EXPECT_EQ(decoded<DateInfo>(R"({"pickerKey": "start"})"), (DateInfo{"start", ""}));
    EXPECT_EQ(decoded<DateInfo>(R"({"pickerKey": 3, "dateFormat": "yyyy"})"), (DateInfo{"", "yyyy"}));
    EXPECT_TRUE(failsToDecode<DateInfo>(R"("start")"));
    EXPECT_EQ(boost::json::serialize(encoded(DateInfo{})), R"({"pickerKey":"","dateFormat":""})");
    expectRoundTrip(DateInfo::defaultValue());
}

TEST(DateAndRangeTests, PickerComponentsAndValueRanges)
{
    using List = std::vector<std::string>;
    struct Case {
        List texts;
        std::optional<DatePickerComponents> components;
    };
    const Case cases[] = {
        {List{}, std::nullopt},
        {List{"pickerHourMinuteComponent", "pickerDateComponent"}, DatePickerComponents{true, true}},
        {List{"PickerDateComponent", "date"}, DatePickerComponents{}},
        {List{"pickerDateComponent", "pickerDateComponent"}, DatePickerComponents{true, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(datePickerComponents(c.texts), c.components) << c.texts.size();
    EXPECT_EQ(datePickerComponents(defaultDateComponents()), (DatePickerComponents{true, false}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(valueRange(0, 0), (ClosedRange<double>{0, 0}));
    EXPECT_EQ(valueRange(-1, 5), (ClosedRange<double>{-1, 5}));
    EXPECT_EQ(valueRange(5, -1), std::nullopt);
    EXPECT_EQ(valueRange(nan, 1), std::nullopt);
    EXPECT_EQ(valueRange(0, nan), std::nullopt);
}

TEST(DisclosureGroupTests, UnreadableKeysTakeTheFixedFallbacks)
{
    using D = DisclosureGroupConfiguration;
    using L = DisclosureGroupExpansionLayout;
    using P = DisclosureGroupLabelPosition;
    const D fallback{};
    struct Case {
        const char* json;
        D configuration;
    };
    const Case cases[] = {
        {"{}", fallback},
        {R"({"style": "Custom"})", fallback},
        {R"({"style": "custom", "accessoryViewRotationAngle": 180})",
            D{DisclosureGroupViewStyle::custom, 180, L::bottom, P::trailing}},
        {R"({"expansionLayout": "trailing", "labelPosition": "trailing"})", D{{}, 90, L::trailing, P::trailing}},
        {R"({"expansionLayout": "Top", "labelPosition": "side", "accessoryViewRotationAngle": "0"})", fallback},
        {R"({"labelPosition": "top", "accessoryViewRotationAngle": 0})", D{{}, 0, L::bottom, P::top}},
    };
    // The fallbacks are the decoder's own, whatever the shared default says.
    const auto saved = D::defaultValue();
    D::setDefaultValue(D{DisclosureGroupViewStyle::custom, 45, L::top, P::leading});
    for (const auto& c : cases)
        EXPECT_EQ(decoded<D>(c.json), c.configuration) << c.json;
    EXPECT_EQ(D::defaultValue().accessoryViewRotationAngle, 45);
    D::setDefaultValue(saved);

    EXPECT_TRUE(failsToDecode<D>("[]"));
    EXPECT_EQ(boost::json::serialize(encoded(fallback)),
        boost::json::serialize(parsedJson(
            R"({"style":"default","accessoryViewRotationAngle":90.0,"expansionLayout":"bottom","labelPosition":"trailing"})")));
    expectRoundTrip(D{DisclosureGroupViewStyle::custom, -30.5, L::leading, P::bottom});

    const D zero{{}, 0.0, L::top, P::top};
    const D negativeZero{{}, -0.0, L::top, P::top};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(zero.hashValue(), negativeZero.hashValue());
    EXPECT_EQ(displayName(L::leading), "Leading");
    EXPECT_EQ(displayName(P::bottom), "Bottom");
    EXPECT_EQ(identifier(DisclosureGroupViewStyle::custom), "custom");
}
