#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "content/complex/CarouselData.h"
#include "content/complex/CollectionPickerData.h"
#include "content/complex/LocaleOverlayData.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::failsToDecode;
using vitrane::ui::Condition;
using vitrane::ui::Variation;
using vitrane::ui::ViewData;
using Style = CarouselData::FullScreenStyle;

namespace {

// A view of some settings record, reading it through its variations as complex views do.
template <typename Record> struct SettingsReader {
    Record settings;
    std::shared_ptr<ViewData> node = std::make_shared<ViewData>();
    std::shared_ptr<testsupport::FixedContentProvider> provider = testsupport::FixedContentProvider::make();

    const ViewData& viewData() const { return *node; }
    Record customData() const { return settings; }
    const vitrane::ui::ContentProvider& contentProvider() const { return *provider; }
};

template <typename Record> Variation<Record> holdingVariation(const std::string& json)
{
    return {"holds", Condition::any(), decoded<Record>(json)};
}

std::string firstActionThenNumber()
{
    return "[" + boost::json::serialize(encoded(vitrane::ui::Action{})) + ", 5]";
}

} // namespace

TEST(CarouselDataTests, AnEmptyObjectReadsTheFallbacksNotTheDefaultInstance)
{
    const auto read = decoded<CarouselData>("{}");
    EXPECT_EQ(read, CarouselData{});
    EXPECT_EQ(read.itemCornerRadius, 0);
    EXPECT_FALSE(read.collectionEntryIdentifier);
    EXPECT_NE(read, CarouselData::defaultValue());
    EXPECT_EQ(CarouselData::defaultValue().itemCornerRadius, 8);
    EXPECT_EQ(CarouselData::defaultValue().collectionEntryIdentifier, "");
    EXPECT_EQ(&CarouselData::defaultValue(), &CarouselData::defaultValue());
    EXPECT_EQ(read.fullscreenBackgroundColor.colorName, "white");
    EXPECT_EQ(read.fullscreenBackgroundColor.colorSelection, vitrane::ui::ColorSelection::system);
    EXPECT_EQ(read.fullscreenBackgroundColor.alpha, 1);
    EXPECT_EQ(read.fullScreenAnimation, vitrane::ui::AnimationInfo{});
    EXPECT_EQ(read.pagesOnScreen, 1);
    EXPECT_EQ(read.peekSize, 0.1);
    EXPECT_EQ(read.fullScreenAnimationDuration, 0.5);
}

TEST(CarouselDataTests, EachKeyFallsBackOnItsOwn)
{
    const auto read = decoded<CarouselData>(
        R"({"spacing": "wide", "peekSize": 0.5, "omitList": ["a", "b"], "pagesOnScreen": 2.5,
            "topCollapsibleMarginLandscape": null, "bottomCollapsibleMarginLandscape": 0,
            "ignoreSafeAreaOnFullScreen": false, "fullScreenBackgroundColor": {"colorName": "red"},
            "fullscreenBackgroundColor": {"colorName": "blue"}, "collectionEntryIdentifier": 7,
            "bindingIdentifiers": [{"displayName": "One", "identifier": "one"}], "showsPageControl": 0})");
    EXPECT_EQ(read.spacing, 10);
    EXPECT_EQ(read.peekSize, 0.5);
    EXPECT_EQ(read.omitList, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(read.pagesOnScreen, 1);
    EXPECT_FALSE(read.topCollapsibleMarginLandscape);
    EXPECT_EQ(read.bottomCollapsibleMarginLandscape, 0.0);
    EXPECT_EQ(read.ignoreSafeAreaOnFullScreen, false);
    EXPECT_EQ(read.fullscreenBackgroundColor.colorName, "blue");
    EXPECT_FALSE(read.collectionEntryIdentifier);
    ASSERT_EQ(read.bindingIdentifiers.size(), 1u);
    EXPECT_EQ(read.bindingIdentifiers[0].displayName, "One");
    EXPECT_TRUE(read.showsPageControl);
    EXPECT_EQ(decoded<CarouselData>(R"({"pagesOnScreen": 3.0})").pagesOnScreen, 3);

    const auto actions = decoded<CarouselData>(
        R"({"onExpandActions": )" + firstActionThenNumber() + R"(, "onCollapseActions": [{}], "spacing": 4})");
    EXPECT_TRUE(actions.onExpandActions.empty());
    EXPECT_EQ(actions.onCollapseActions.size(), 1u);
    EXPECT_EQ(actions.spacing, 4);

    EXPECT_TRUE(failsToDecode<CarouselData>("[]"));
    EXPECT_TRUE(failsToDecode<CarouselData>(R"("carousel")"));
}

TEST(CarouselDataTests, OnlyTheExactStyleTextsName)
{
    const std::pair<const char*, Style> cases[]
        = {{"Landscape Modal", Style::landscapeModal}, {"Zoom To Fill", Style::zoomToFill},
            {"landscapeModal", Style::zoomToFill}, {"landscape modal", Style::zoomToFill},
            {"LANDSCAPE MODAL", Style::zoomToFill}, {" Landscape Modal", Style::zoomToFill}};
    for (const auto& [text, style] : cases) {
        const auto json = boost::json::serialize(boost::json::object{{"fullScreenStyle", text}});
        EXPECT_EQ(decoded<CarouselData>(json).fullScreenStyle, style) << text;
    }
    EXPECT_EQ(foundation::allCases<Style>(), (std::array{Style::zoomToFill, Style::landscapeModal}));
    EXPECT_TRUE(isZoomToFill(Style::zoomToFill));
    EXPECT_FALSE(isZoomToFill(Style::landscapeModal));
    EXPECT_TRUE(isLandscapeModal(Style::landscapeModal));
    EXPECT_FALSE(isLandscapeModal(Style::zoomToFill));
}

TEST(CarouselDataTests, TheDefaultWritesTwentyKeysAndReadsBackItself)
{
    const auto written = encoded(CarouselData::defaultValue());
    const auto& object = written.as_object();
    EXPECT_EQ(object.size(), 20u);
    for (const auto* absent : {"topCollapsibleMarginLandscape", "bottomCollapsibleMarginLandscape",
             "ignoreSafeAreaOnFullScreen", "fullScreenBackgroundColor"})
        EXPECT_FALSE(object.contains(absent)) << absent;
    EXPECT_EQ(object.at("collectionEntryIdentifier"), "");
    EXPECT_EQ(object.at("fullScreenStyle"), "Zoom To Fill");
    EXPECT_TRUE(object.contains("fullscreenBackgroundColor"));

    const auto back = testsupport::roundTripped(CarouselData::defaultValue());
    EXPECT_EQ(back.itemCornerRadius, 8);
    EXPECT_EQ(back.collectionEntryIdentifier, "");
    EXPECT_EQ(back, CarouselData::defaultValue());

    CarouselData changed = CarouselData::defaultValue();
    changed.topCollapsibleMarginLandscape = 0;
    changed.ignoreSafeAreaOnFullScreen = false;
    changed.fullScreenStyle = Style::landscapeModal;
    changed.bindingIdentifiers = {{"One", "one"}};
    changed.omitList = {"two"};
    changed.variations.push_back(holdingVariation<CarouselData>(R"({"spacing": 3})"));
    EXPECT_EQ(encoded(changed).as_object().size(), 22u);
    testsupport::expectRoundTrip(changed);
}

TEST(CarouselDataTests, EqualityAndHashingGoFieldByField)
{
    CarouselData withVariation;
    withVariation.variations.push_back(holdingVariation<CarouselData>("{}"));
    EXPECT_NE(withVariation, CarouselData{});

    CarouselData negativeZero;
    negativeZero.spacing = -0.0;
    negativeZero.collapseActionBuffer = -0.0;
    CarouselData zero;
    zero.spacing = 0.0;
    EXPECT_EQ(negativeZero, zero);
    EXPECT_EQ(negativeZero.hashValue(), zero.hashValue());

    CarouselData absent;
    CarouselData present;
    present.topCollapsibleMarginLandscape = 0;
    EXPECT_NE(absent, present);
    EXPECT_NE(absent.hashValue(), present.hashValue());
}

TEST(CollectionPickerDataTests, KeysFallBackToTheDefaultOneByOne)
{
    EXPECT_EQ(decoded<CollectionPickerData>("{}"), CollectionPickerData::defaultValue());
    EXPECT_EQ(CollectionPickerData::defaultValue(), CollectionPickerData{});
    EXPECT_EQ(CollectionPickerData{}.disableOptionCondition, vitrane::ui::CompositeCondition::defaultValue());

    const auto read = decoded<CollectionPickerData>(
        R"({"pickerType": "Device Picker", "pickerStyle": "Menu", "countPerRow": 4, "mockedState": "disabled",
            "selectionProperty": "phone", "gridPadding": {"top": 3}, "usesRowMajorOrder": false})");
    EXPECT_EQ(read.pickerType, CollectionPickerType::devicePicker);
    EXPECT_EQ(read.pickerStyle, CollectionPickerStyle::menu);
    EXPECT_EQ(read.countPerRow, 4);
    EXPECT_EQ(read.mockedState, CollectionPickerState::disabled);
    EXPECT_EQ(read.selectionProperty, "phone");
    EXPECT_EQ(read.gridPadding.top, 3);
    EXPECT_FALSE(read.usesRowMajorOrder);

    const auto fallen = decoded<CollectionPickerData>(
        R"({"pickerType": "devicePicker", "pickerStyle": "grid", "countPerRow": "3", "usesRowMajorOrder": null,
            "mockedState": "Normal", "onSelectionActions": [5], "columnSpacing": 2})");
    EXPECT_EQ(fallen.pickerType, CollectionPickerType::custom);
    EXPECT_EQ(fallen.pickerStyle, CollectionPickerStyle::grid);
    EXPECT_EQ(fallen.countPerRow, 2);
    EXPECT_TRUE(fallen.usesRowMajorOrder);
    EXPECT_FALSE(fallen.mockState);
    EXPECT_EQ(fallen.mockedState, CollectionPickerState::normal);
    EXPECT_TRUE(fallen.onSelectionActions.empty());
    EXPECT_EQ(fallen.columnSpacing, 2);

    EXPECT_TRUE(failsToDecode<CollectionPickerData>("[{}]"));
    EXPECT_EQ(foundation::fromRawValue<CollectionPickerType>("Device Picker"), CollectionPickerType::devicePicker);
    EXPECT_FALSE(foundation::fromRawValue<CollectionPickerStyle>("grid"));
    EXPECT_EQ(foundation::allCases<CollectionPickerState>().size(), 3u);
}

TEST(CollectionPickerDataTests, EveryFieldIsWrittenAndCounts)
{
    const auto written = encoded(CollectionPickerData::defaultValue());
    const auto& object = written.as_object();
    EXPECT_EQ(object.size(), 18u);
    EXPECT_EQ(object.at("pickerType"), "Custom");
    EXPECT_EQ(object.at("pickerStyle"), "Grid");
    EXPECT_EQ(object.at("mockedState"), "normal");
    EXPECT_EQ(testsupport::roundTripped(CollectionPickerData::defaultValue()), CollectionPickerData::defaultValue());

    CollectionPickerData named;
    named.disableOptionConditionName = "sold out";
    EXPECT_NE(named, CollectionPickerData{});
    EXPECT_NE(named.hashValue(), CollectionPickerData{}.hashValue());

    CollectionPickerData changed;
    changed.pickerType = CollectionPickerType::devicePicker;
    changed.pickerStyle = CollectionPickerStyle::menu;
    changed.mockState = true;
    changed.mockedState = CollectionPickerState::selected;
    changed.disableOptionCondition = vitrane::ui::CompositeCondition::never();
    changed.onSelectionActions.emplace_back();
    changed.variations.push_back(holdingVariation<CollectionPickerData>(R"({"countPerRow": 5})"));
    testsupport::expectRoundTrip(changed);
}

TEST(LocaleOverlayDataTests, KeysFallBackAndAllThreeAreWritten)
{
    EXPECT_EQ(decoded<LocaleOverlayData>("{}"), LocaleOverlayData::defaultValue());
    EXPECT_EQ(LocaleOverlayData{}.font, vitrane::ui::FontInfo{});
    EXPECT_EQ(LocaleOverlayData{}.backgroundColor.colorName, "");
    EXPECT_EQ(LocaleOverlayData{}.backgroundColor.alpha, 1);

    LocaleOverlayData settings;
    settings.backgroundColor.colorName = "red";
    settings.variations.push_back(holdingVariation<LocaleOverlayData>("{}"));
    auto json = encoded(settings);
    EXPECT_EQ(json.as_object().size(), 3u);
    json.as_object()["font"] = 5;
    const auto read = decoded<LocaleOverlayData>(boost::json::serialize(json));
    EXPECT_EQ(read.font, vitrane::ui::FontInfo{});
    EXPECT_EQ(read.backgroundColor.colorName, "red");
    EXPECT_EQ(read.variations, settings.variations);
    EXPECT_TRUE(failsToDecode<LocaleOverlayData>("[]"));

    const auto defaults = encoded(LocaleOverlayData::defaultValue());
    EXPECT_EQ(defaults.as_object().size(), 3u);
    EXPECT_EQ(defaults.at("variations"), boost::json::array{});
    testsupport::expectRoundTrip(settings);
}

TEST(LocaleOverlayDataTests, ANodeGivesItsOwnReadableVariations)
{
    auto variationNode = [](const std::string& generalData) {
        auto node = std::make_shared<ViewData>();
        node->setGeneralData(std::vector<std::uint8_t>(generalData.begin(), generalData.end()));
        return node;
    };
    const std::string own = R"({"variations": [{"id": "7E1D7C3E-8F4C-4B8B-9E59-1A1B1C1D1E1F", "name": "own",
        "data": {}, "condition": {"type": 0, "data": {"type": "any", "comparator": {"none": {}}, "value": ""}}}]})";
    ASSERT_EQ(decoded<LocaleOverlayData>(own).variations.size(), 1u);
    auto node = variationNode(own);
    node->setVariations({{"readable", Condition::any(), variationNode(R"({"backgroundColor": {"colorName": "red"}})")},
        {"unreadable", Condition::any(), variationNode("[]")}});
    const auto settings = vitrane::ui::decodedGeneralData<LocaleOverlayData>(*node);
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->variations.size(), 1u);
    EXPECT_EQ(settings->variations[0].name, "readable");
    EXPECT_EQ(settings->variations[0].data.backgroundColor.colorName, "red");
}

TEST(ComplexSettingsVariationTests, AVariationOverridesOnlyWhereItDiffersFromTheDefaultInstance)
{
    SettingsReader<CarouselData> carousel;
    carousel.settings.itemCornerRadius = 3;
    carousel.settings.variations = {holdingVariation<CarouselData>(R"({"itemCornerRadius": 8})")};
    EXPECT_EQ(resolvedValue(carousel, &CarouselData::itemCornerRadius), 3);
    carousel.settings.variations = {holdingVariation<CarouselData>(R"({"spacing": 4})")};
    EXPECT_EQ(resolvedValue(carousel, &CarouselData::itemCornerRadius), 0);
    EXPECT_EQ(resolvedValue(carousel, &CarouselData::spacing), 4);

    SettingsReader<CollectionPickerData> picker;
    picker.settings.variations = {holdingVariation<CollectionPickerData>(R"({"rowSpacing": 1})")};
    EXPECT_EQ(resolvedValue(picker, &CollectionPickerData::countPerRow), 2);
    picker.settings.countPerRow = 3;
    EXPECT_EQ(resolvedValue(picker, &CollectionPickerData::countPerRow), 3);
    EXPECT_EQ(resolvedValue(picker, &CollectionPickerData::rowSpacing), 1);
}
