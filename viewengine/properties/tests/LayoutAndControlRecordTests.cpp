#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/properties/CustomPickerStyle.h"
#include "viewengine/properties/ModalPresentationStyle.h"
#include "viewengine/properties/NavigationInfo.h"
#include "viewengine/properties/PaddingInfo.h"
#include "viewengine/properties/PageTabInfo.h"
#include "viewengine/properties/PointInfo.h"
#include "viewengine/properties/QRCodeInfo.h"
#include "viewengine/properties/ScaleInfo.h"
#include "viewengine/properties/ScrollBehaviors.h"
#include "viewengine/properties/SelectionInfo.h"
#include "viewengine/properties/ShadowInfo.h"
#include "viewengine/properties/ViewType.h"

using namespace vitrane::ui;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

TEST(ViewTypeTests, EveryKindRoundTripsByItsExactCaseName)
{
    const auto kinds = foundation::allCases<ViewType>();
    ASSERT_EQ(kinds.size(), 48u);
    EXPECT_EQ(kinds[0], ViewType::vstack);
    EXPECT_EQ(kinds[31], ViewType::empty);
    EXPECT_EQ(kinds[47], ViewType::bentoView);
    int containers = 0;
    for (const auto kind : kinds) {
        const auto text = encoded(kind);
        EXPECT_EQ(decoded<ViewType>(boost::json::serialize(text)), kind) << text;
        containers += isLayoutContainer(kind) ? 1 : 0;
    }
    EXPECT_EQ(encoded(ViewType::localWebView), "localWebView");
    for (const char* bad : {R"("VStack")", R"(" vstack")", R"("vstack ")", R"("")", "3"})
        EXPECT_TRUE(failsToDecode<ViewType>(bad)) << bad;

    EXPECT_EQ(containers, 7);
    for (const auto kind : {ViewType::vstack, ViewType::hstack, ViewType::zstack, ViewType::scrollView,
             ViewType::collectionView, ViewType::gridView, ViewType::viewThatFits})
        EXPECT_TRUE(isLayoutContainer(kind));
    EXPECT_FALSE(isLayoutContainer(ViewType::list));
    EXPECT_FALSE(isLayoutContainer(ViewType::repeatingView));
}

TEST(PaddingTests, PaddingIsLenientPerKeyAndEdgeInsetsAreStrict)
{
    const auto padding = decoded<PaddingInfo>(R"({"allAroundPadding": 12, "top": "x", "leading": 4})");
    EXPECT_EQ(padding, (PaddingInfo{12, 0, 0, 4, 0}));
    EXPECT_EQ(decoded<PaddingInfo>(R"({"top": 4})").top, 4);
    EXPECT_TRUE(failsToDecode<PaddingInfo>("8"));
    EXPECT_EQ(encoded(PaddingInfo{}),
        parsedJson(R"({"allAroundPadding": 0.0, "top": 0.0, "bottom": 0.0, "leading": 0.0, "trailing": 0.0})"));
    expectRoundTrip(PaddingInfo{-5, 1, 2, 3, 4});

    EXPECT_EQ(decoded<CodableEdgeInsets>(R"({"top": 1, "leading": 2, "bottom": 3, "trailing": 4})"),
        (CodableEdgeInsets{1, 2, 3, 4}));
    EXPECT_TRUE(failsToDecode<CodableEdgeInsets>(R"({"top": 1, "leading": 2, "bottom": 3})"));
    EXPECT_TRUE(failsToDecode<CodableEdgeInsets>(R"({"top": 1, "leading": 2, "bottom": 3, "trailing": "4"})"));
    EXPECT_EQ(encoded(CodableEdgeInsets{1, 2, 3, 4}),
        parsedJson(R"({"top": 1.0, "leading": 2.0, "bottom": 3.0, "trailing": 4.0})"));
    EXPECT_EQ(PaddingInfo{}.hashValue(), (PaddingInfo{-0.0, 0, 0, 0, 0}).hashValue());
}

TEST(PointAndScaleTests, PointsReadEachCoordinateOnItsOwn)
{
    struct Case {
        const char* json;
        PointInfo point;
    };
    const Case cases[] = {{"{}", {0, 0}}, {R"({"x": 5})", {5, 0}}, {R"({"x": "5", "y": 2})", {0, 2}}};
    for (const auto& c : cases)
        EXPECT_EQ(decoded<PointInfo>(c.json), c.point) << c.json;
    EXPECT_TRUE(failsToDecode<PointInfo>("[1, 2]"));
    EXPECT_EQ(encoded(PointInfo{}), parsedJson(R"({"x": 0.0, "y": 0.0})"));
    EXPECT_EQ((PointInfo{3, 4}).size(), (platform::ui::Size{3, 4}));

    const PointInfo notANumber{std::numeric_limits<double>::quiet_NaN(), 0};
    EXPECT_NE(notANumber, notANumber);
    EXPECT_TRUE(foundation::coding::encodeValue(notANumber).isFailure());
}

TEST(PointAndScaleTests, ScaleAnchorsAreExactAndWrittenOnlyWhenPresent)
{
    EXPECT_EQ(decoded<ScaleInfo>("{}"), ScaleInfo::defaultValue());
    EXPECT_EQ(decoded<ScaleInfo>(R"({"scale": 2, "anchor": "Center"})"), (ScaleInfo{2, std::nullopt}));
    EXPECT_EQ(decoded<ScaleInfo>(R"({"anchor": "topLeading"})"), (ScaleInfo{1, UnitPointInfo::topLeading}));
    EXPECT_EQ(encoded(ScaleInfo{2, std::nullopt}), parsedJson(R"({"scale": 2.0})"));
    EXPECT_EQ(encoded(ScaleInfo{2, UnitPointInfo::bottom}), parsedJson(R"({"scale": 2.0, "anchor": "bottom"})"));
    expectRoundTrip(ScaleInfo{0.5, UnitPointInfo::zero});

    EXPECT_EQ(unitPointInfo({0, 0}), UnitPointInfo::zero);
    EXPECT_EQ(unitPointInfo({1, 1}), UnitPointInfo::bottomTrailing);
    EXPECT_EQ(unitPointInfo({0.25, 0.5}), std::nullopt);
    EXPECT_NE(UnitPointInfo::zero, UnitPointInfo::topLeading);
    EXPECT_NE((ScaleInfo{1, UnitPointInfo::zero}), (ScaleInfo{1, UnitPointInfo::topLeading}));
}

TEST(ShadowTests, KeysFallBackOnTheirOwn)
{
    EXPECT_EQ(decoded<ShadowInfo>("{}"), ShadowInfo{});
    EXPECT_EQ(decoded<ShadowInfo>(R"({"radius": 4, "offset": {"x": 2}})"), (ShadowInfo{ColorInfo{}, 4, {2, 0}}));
    EXPECT_EQ(decoded<ShadowInfo>(R"({"radius": 3, "offset": 3})"), (ShadowInfo{ColorInfo{}, 3, {0, 0}}));
    const auto written = encoded(ShadowInfo{});
    EXPECT_EQ(written.as_object().size(), 3u);
    expectRoundTrip(ShadowInfo{ColorInfo("", 0.1, 0.2, 0.3, 0.5, "", ColorSelection::rgb), 6, {1, -2}});
}

TEST(SelectionContentTests, IntegersMustBeWholeAndKeysKeepTheirOrder)
{
    struct Case {
        const char* json;
        std::int64_t decimalPlaces;
    };
    const Case cases[] = {{R"({"decimalPlaces": "2"})", 0}, {R"({"decimalPlaces": 2.5})", 0},
        {R"({"decimalPlaces": 2.0})", 2}, {R"({"decimalPlaces": 2})", 2}, {R"({"decimalPlaces": null})", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(decoded<SliderContent>(c.json).decimalPlaces, c.decimalPlaces) << c.json;
        EXPECT_EQ(decoded<StepperContent>(c.json).decimalPlaces, c.decimalPlaces) << c.json;
    }
    EXPECT_EQ(
        boost::json::serialize(encoded(StepperContent{})), R"({"stepperKey":"","stepperText":"","decimalPlaces":0})");
    EXPECT_EQ(
        boost::json::serialize(encoded(SliderContent{})), R"({"sliderText":"","sliderKey":"","decimalPlaces":0})");
    EXPECT_EQ(
        decoded<SelectionInfo>(R"({"propertyKey": "size", "selectionShowKey": 3})"), (SelectionInfo{"size", "", ""}));
    EXPECT_EQ(encoded(SelectionInfo{}).as_object().size(), 3u);
    expectRoundTrip(SelectionInfo{"size", "large", "small"});
    expectRoundTrip(SliderContent{"${value} kg", "weight", 1});
    expectRoundTrip(StepperContent{"count", "${value}", 3});
}

TEST(NavigationAndPageTabTests, IrregularRawValuesAreMatchedExactly)
{
    EXPECT_EQ(decoded<NavigationInfo>("{}"), NavigationInfo{});
    struct Case {
        const char* json;
        NavigationBarTitleDisplayMode mode;
        NavigationStyle style;
    };
    using M = NavigationBarTitleDisplayMode;
    const Case cases[] = {
        {R"({"barTitleDisplayMode": "large"})", M::large, NavigationStyle::default_},
        {R"({"barTitleDisplayMode": "Large"})", M::automatic, NavigationStyle::default_},
        {R"({"barTitleDisplayMode": "inline"})", M::automatic, NavigationStyle::default_},
        {R"x({"barTitleDisplayMode": "Inline", "viewStyle": "Stack (Tavos)"})x", M::inline_, NavigationStyle::stack},
        {R"({"viewStyle": "stack"})", M::automatic, NavigationStyle::default_},
    };
    for (const auto& c : cases) {
        const auto info = decoded<NavigationInfo>(c.json);
        EXPECT_EQ(info.barTitleDisplayMode, c.mode) << c.json;
        EXPECT_EQ(info.viewStyle, c.style) << c.json;
    }
    EXPECT_FALSE(decoded<NavigationInfo>(R"({"barHidden": "true", "barBackButtonHidden": true})").barHidden);
    EXPECT_EQ(encoded(NavigationInfo{}),
        parsedJson(R"({"barBackButtonHidden": false, "barHidden": false, "barTitleDisplayMode": "Automatic",
                 "titleBindingIdentifier": "", "viewStyle": "Default", "barBackgroundVisibility": "automatic"})"));
    expectRoundTrip(NavigationInfo{
        true, true, M::large, " ", NavigationStyle::doubleColumn, NavigationBarBackgroundVisibility::hidden});
    EXPECT_EQ(displayName(NavigationBarBackgroundVisibility::visible), "Visible");

    const auto tab = decoded<PageTabInfo>(R"({"pageControlOffset": 20, "pageControlBottomPadding": 30})");
    EXPECT_EQ(tab.pageControlBottomPadding, 20);
    const auto written = encoded(tab);
    EXPECT_EQ(written.at("pageControlBottomPadding"), 20.0);
    EXPECT_FALSE(written.as_object().contains("pageControlOffset"));
    EXPECT_EQ(written.as_object().size(), 4u);
    EXPECT_EQ(
        decoded<PageTabInfo>(R"({"pageControlOffset": "x", "pageControlBottomPadding": 30})").pageControlBottomPadding,
        30);
    EXPECT_EQ(decoded<PageTabInfo>("{}"), PageTabInfo{});
    EXPECT_EQ(PageTabInfo{}.indicatorTintColor.colorName, "white");
    const auto styled
        = decoded<PageTabInfo>(R"({"indicatorTintColor": 3, "colorScheme": "dark", "backgroundStyle": "Prominent"})");
    EXPECT_EQ(styled.colorScheme, PageTabIndicatorColorScheme::default_);
    EXPECT_EQ(styled.backgroundStyle, PageTabIndicatorBackgroundStyle::prominent);
    EXPECT_EQ(styled.indicatorTintColor, PageTabInfo{}.indicatorTintColor);
    expectRoundTrip(PageTabInfo{ColorInfo("red", 0, 0, 0, 1, "", ColorSelection::system), 4,
        PageTabIndicatorColorScheme::dark, PageTabIndicatorBackgroundStyle::minimal});
}

TEST(PickerStyleTests, FieldsFallBackToTheDefaultStyle)
{
    EXPECT_EQ(decoded<CustomPickerStyle>("{}"), CustomPickerStyle{});
    const auto style = decoded<CustomPickerStyle>(R"({"animateSelection": false, "columns": 2.5,
        "maximumSelection": 3, "layout": "Horizontally Centered Grid",
        "contentInset": {"top": 1, "leading": 2, "bottom": 3}, "spacing": -4})");
    auto expected = CustomPickerStyle{};
    expected.animateSelection = false;
    expected.maximumSelection = 3;
    expected.spacing = -4;
    EXPECT_EQ(style, expected);
    EXPECT_EQ(decoded<CustomPickerStyle>(R"({"layout": "horizontallyCenteredGrid", "columns": 3})"),
        CustomPickerStyle::horizontallyCenteredGrid(3, 8, 8, {}));

    const auto written = encoded(CustomPickerStyle{});
    EXPECT_EQ(written.as_object().size(), 10u);
    EXPECT_EQ(
        written.at("contentInset"), parsedJson(R"({"top": 0.0, "leading": 0.0, "bottom": 0.0, "trailing": 0.0})"));
    expectRoundTrip(CustomPickerStyle::grid(4, 10, 12, {1, 2, 3, 4}));
    expectRoundTrip(CustomPickerStyle::vertical(0, {}));

    EXPECT_TRUE(failsToDecode<PickerViewStyle>(R"("Segmented")"));
    EXPECT_EQ(decoded<PickerViewStyle>(R"("inline")"), PickerViewStyle::inline_);
    EXPECT_EQ(decoded<PickerViewType>(R"("static")"), PickerViewType::static_);
    EXPECT_EQ(displayName(CustomPickerStyle::Layout::horizontallyCenteredGrid), "Horizontally Centered Grid");
    EXPECT_EQ(displayName(PickerViewStyle::default_), "Default");
}

TEST(QRCodeInfoTests, HexKeysWinAndAreNeverWritten)
{
    EXPECT_EQ(decoded<QRCodeInfo>("{}"), QRCodeInfo{});
    const auto rgb = R"({"colorName": "", "red": 1, "green": 0, "blue": 0, "alpha": 1, "colorSelection": "RGB"})";
    const auto red = decoded<ColorInfo>(rgb);
    struct Case {
        std::string json;
        ColorInfo dotColor;
    };
    const Case cases[] = {
        {std::string(R"({"dotColorHex": "FFFFFF", "dotColor": )") + rgb + "}", QRCodeInfo::hexColor("FFFFFF")},
        {std::string(R"({"dotColor": )") + rgb + R"(, "dotColorHex": 5})", red},
        {R"({"dotColorHex": 5, "dotColor": 7})", QRCodeInfo::hexColor("999999")},
        {R"({"dotColorHex": ""})", QRCodeInfo::hexColor("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded<QRCodeInfo>(c.json).dotColor, c.dotColor) << c.json;

    using Style = QRCodeInfo::PatternStyle;
    using Level = QRCodeInfo::CorrectionLevel;
    const auto read = [](const char* text) { return decoded<QRCodeInfo>(text); };
    EXPECT_EQ(read(R"({"style": "square"})").style, Style::dot);
    EXPECT_EQ(read(R"({"style": 1})").style, Style::square);
    EXPECT_EQ(read(R"({"style": 2})").style, Style::dot);
    EXPECT_EQ(read(R"({"correctionLevel": 0})").correctionLevel, Level::low);
    EXPECT_EQ(read(R"({"correctionLevel": 4})").correctionLevel, Level::high);
    EXPECT_EQ(read(R"({"correctionLevel": "high"})").correctionLevel, Level::high);
    EXPECT_TRUE(read(R"({"embedSymbol": "false"})").embedSymbol);
    EXPECT_FALSE(read(R"({"embedSymbol": false})").embedSymbol);

    auto info = read(R"({"borderColorHex": "112233", "style": 1, "correctionLevel": 2, "symbolScale": 0.5})");
    const auto written = encoded(info);
    EXPECT_EQ(written.as_object().size(), 13u);
    for (const auto& member : written.as_object())
        EXPECT_FALSE(std::string(member.key()).ends_with("Hex")) << member.key();
    EXPECT_EQ(written.at("style"), 1);
    EXPECT_EQ(written.at("correctionLevel"), 2);
    expectRoundTrip(info);
}

TEST(PresentationEnumerationTests, RawValuesAreExact)
{
    EXPECT_TRUE(failsToDecode<ModalPresentationStyle>(R"("FullScreen")"));
    EXPECT_TRUE(failsToDecode<ModalPresentationStyle>(R"("sheet")"));
    EXPECT_EQ(decoded<ModalPresentationStyle>(R"("pageSheet")"), ModalPresentationStyle::pageSheet);

    EXPECT_EQ(decoded<QVUIScrollBounceBehavior>(R"("Based on Size")"), QVUIScrollBounceBehavior::basedOnSize);
    for (const char* bad : {R"("basedOnSize")", R"("automatic")", "null"})
        EXPECT_TRUE(failsToDecode<QVUIScrollBounceBehavior>(bad)) << bad;
    EXPECT_EQ(decoded<ScrollViewTargetBehavior>(R"("viewAligned")"), ScrollViewTargetBehavior::viewAligned);
    EXPECT_TRUE(failsToDecode<ScrollViewTargetBehavior>(R"("Snap to Child View")"));
    EXPECT_EQ(displayName(ScrollViewTargetBehavior::viewAligned), "Snap to Child View");
}
