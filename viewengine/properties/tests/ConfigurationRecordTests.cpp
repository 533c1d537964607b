#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/BentoViewConfiguration.h"
#include "viewengine/properties/CSSStyleOverrides.h"
#include "viewengine/properties/CollectionViewConfiguration.h"
#include "viewengine/properties/ConditionalViewConfiguration.h"
#include "viewengine/properties/GridViewConfiguration.h"
#include "viewengine/properties/MenuConfiguration.h"
#include "viewengine/properties/PickerConfiguration.h"
#include "viewengine/properties/TextGeneratorConfiguration.h"
#include "viewengine/properties/ViewContext.h"

using namespace vitrane::ui;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

TEST(ConfigurationRecordTests, CollectionsReadUniqueTemplatesWhenTheKeyIsMissing)
{
    const auto fromEmpty = decoded<CollectionViewConfiguration>("{}");
    EXPECT_TRUE(fromEmpty.useUniqueTemplates);
    EXPECT_EQ(fromEmpty.layout, CollectionViewConfiguration::Layout::vertical);
    EXPECT_TRUE(decoded<CollectionViewConfiguration>(R"({"useUniqueTemplates": "no"})").useUniqueTemplates);
    EXPECT_FALSE(decoded<CollectionViewConfiguration>(R"({"useUniqueTemplates": false})").useUniqueTemplates);
    EXPECT_EQ(encoded(CollectionViewConfiguration::defaultValue()),
        parsedJson(R"({"spacing": 0.0, "isLazy": false, "layout": "vertical", "useUniqueTemplates": false})"));
    expectRoundTrip(CollectionViewConfiguration::defaultValue());
    EXPECT_FALSE(decoded<RepeatingViewConfiguration>("{}").useUniqueTemplates);
    EXPECT_TRUE(failsToDecode<CollectionViewConfiguration>("[]"));
}

TEST(ConfigurationRecordTests, SparseRecordsWriteOnlyWhatDiffers)
{
    GridViewConfiguration grid;
    EXPECT_EQ(encoded(grid), parsedJson("{}"));
    grid.numberOfColumns = 3;
    EXPECT_EQ(encoded(grid), parsedJson(R"({"numberOfColumns": 3})"));
    const auto oddGrid
        = decoded<GridViewConfiguration>(R"({"layout": "diagonal", "numberOfColumns": 4, "isLazy": "x"})");
    EXPECT_EQ(oddGrid.layout, GridViewConfiguration::Layout::vertical);
    EXPECT_EQ(oddGrid.numberOfColumns, 4);
    EXPECT_TRUE(oddGrid.isLazy);

    TextGeneratorConfiguration generator
        = decoded<TextGeneratorConfiguration>(R"({"operation": "Regex Match", "regexMatchType": "Groups"})");
    EXPECT_EQ(generator.operation, TextGeneratorOperation::regexMatch);
    EXPECT_TRUE(generator.refreshViewsOnValueChange);
    EXPECT_EQ(encoded(generator), parsedJson(R"({"operation": "Regex Match", "regexMatchType": "Groups"})"));

    EXPECT_EQ(encoded(decoded<BentoViewConfiguration>(R"({"tileCornerRadius": 25})")), parsedJson("{}"));
    const auto bento = decoded<BentoViewConfiguration>(
        R"({"tileCornerRadius": "x", "tileSpacing": 8, "hidesAccessoriesOnExpand": true,
            "largeContentSizeTreatmentCutOff": 3})");
    EXPECT_EQ(bento.tileSpacing, 8);
    EXPECT_EQ(bento.tileCornerRadius, 25);
    EXPECT_EQ(bento.largeContentSizeTreatmentCutOff, DynamicTypeSize::large);
    EXPECT_EQ(encoded(bento),
        parsedJson(R"({"tileSpacing": 8.0, "hidesAccessoriesOnExpand": true, "largeContentSizeTreatmentCutOff": 3})"));
    expectRoundTrip(grid);
    expectRoundTrip(generator);
    EXPECT_EQ(testsupport::roundTripped(bento), bento);
}

TEST(ConfigurationRecordTests, TextGeneratorsFallBackPerKey)
{
    EXPECT_EQ(encoded(TextGeneratorConfiguration::defaultValue()), parsedJson("{}"));
    const auto odd = decoded<TextGeneratorConfiguration>(
        R"({"operation": "Slice", "splitType": "Regex", "separator": 4, "regexMatchType": "all",
            "regex": "[0-9]", "includeUnmatchedComponents": "yes", "publishedGroups": ["a", 1],
            "refreshViewsOnValueChange": false, "publishedPropertyName": "n"})");
    TextGeneratorConfiguration expected;
    expected.splitType = TextGeneratorSplitType::regex;
    expected.regex = "[0-9]";
    expected.refreshViewsOnValueChange = false;
    expected.publishedPropertyName = "n";
    EXPECT_EQ(odd, expected);
    EXPECT_EQ(encoded(odd), parsedJson(R"({"splitType": "Regex", "regex": "[0-9]", "publishedPropertyName": "n",
            "refreshViewsOnValueChange": false})"));
    expectRoundTrip(odd);
    expected.publishedGroups = {"first", "last"};
    expected.includeUnmatchedComponents = true;
    expected.separator = ";";
    expectRoundTrip(expected);
    EXPECT_NE(expected, odd);
    EXPECT_TRUE(failsToDecode<TextGeneratorConfiguration>(R"([{"operation": "Split"}])"));
    EXPECT_TRUE(failsToDecode<TextGeneratorConfiguration>(R"("Split")"));
}

TEST(ConfigurationRecordTests, MenusAndPickersFallBackPerKey)
{
    const auto menu
        = decoded<MenuConfiguration>(R"({"menuStyle": "borderlessButton", "indicatorVisibility": "Hidden"})");
    EXPECT_EQ(menu.menuStyle, MenuConfiguration::Style::default_);
    EXPECT_EQ(menu.indicatorVisibility, MenuConfiguration::IndicatorVisibility::hidden);
    EXPECT_EQ(decoded<MenuConfiguration>(R"({"menuStyle": "BorderlessButton"})").menuStyle,
        MenuConfiguration::Style::borderlessButton);
    EXPECT_EQ(
        encoded(MenuConfiguration{}), parsedJson(R"({"menuStyle": "Default", "indicatorVisibility": "Automatic"})"));

    const auto picker = decoded<MultiLevelPickerConfiguration>(
        R"({"gridPadding": {"top": 4, "leading": 4, "bottom": 4}, "numberOfColumns": "3", "isLazyGrid": null,
            "rowSpacing": 2})");
    EXPECT_EQ(picker.gridPadding, CodableEdgeInsets{});
    EXPECT_EQ(picker.numberOfColumns, 2);
    EXPECT_TRUE(picker.isLazyGrid);
    EXPECT_EQ(picker.rowSpacing, 2);
    EXPECT_EQ(encoded(MultiLevelPickerConfiguration{}).as_object().size(), 9u);
    EXPECT_TRUE(failsToDecode<MultiLevelPickerConfiguration>("[]"));
    EXPECT_TRUE(decoded<PickerConfiguration>(R"({"resetSelectionForSession": 1})").resetSelectionForSession);
    expectRoundTrip(PickerConfiguration{"item.tag", "choice", false, true});
}

TEST(ConfigurationRecordTests, MultiLevelPickersWriteEveryKeyAndKeepTheirDefaultsInNodes)
{
    MultiLevelPickerConfiguration changed;
    changed.subCollectionIdentifier = "sizes";
    changed.subCollectionOptionTag = "size.tag";
    changed.numberOfColumns = 3;
    changed.columnSpacing = 4.5;
    changed.gridPadding = {1, 2, 3, 4};
    changed.animateScrollToPreviousSelection = false;
    expectRoundTrip(changed);
    EXPECT_EQ(encoded(MultiLevelPickerConfiguration{}),
        parsedJson(R"({"subCollectionIdentifier": "", "subCollectionOptionTag": "", "numberOfColumns": 2,
            "columnSpacing": 15.0, "rowSpacing": 15.0,
            "gridPadding": {"top": 0.0, "leading": 0.0, "bottom": 0.0, "trailing": 0.0}, "isLazyGrid": true,
            "autoScrollToPreviousSelection": true, "animateScrollToPreviousSelection": true})"));
    // An edge of another type spoils the padding alone.
    const auto stringEdge = decoded<MultiLevelPickerConfiguration>(
        R"({"gridPadding": {"top": 4, "leading": "4", "bottom": 4, "trailing": 4}, "numberOfColumns": 5})");
    EXPECT_EQ(stringEdge.gridPadding, CodableEdgeInsets{});
    EXPECT_EQ(stringEdge.numberOfColumns, 5);
    // A NaN spacing is equal to nothing, itself included.
    MultiLevelPickerConfiguration odd;
    odd.rowSpacing = std::nan("");
    EXPECT_NE(odd, odd);

    // In a node: missing or not an object, the default.
    for (const std::string value : {"", R"(, "multiLevelPickerConfiguration": [1])"}) {
        const auto node = ViewData::decodeTree(R"({"viewType": "multiLevelPicker")" + value + "}");
        ASSERT_TRUE(node.isSuccess()) << value;
        EXPECT_EQ(node.value()->multiLevelPickerConfiguration(), MultiLevelPickerConfiguration::defaultValue());
    }
}

TEST(ConfigurationRecordTests, StrictRecordsFailWhole)
{
    EXPECT_TRUE(failsToDecode<ViewContext>(R"({"publishedValueName": "x"})"));
    EXPECT_TRUE(failsToDecode<ViewContext>(
        R"({"publishedValueName": "x", "disablePickerOptionCondition": {"conditionName": "c"}})"));
    ViewContext context;
    context.publishedValueName = "value";
    context.disablePickerOptionCondition.conditionName = "off";
    expectRoundTrip(context);
    EXPECT_EQ(ViewContext::defaultValue().disablePickerOptionCondition.condition, CompositeCondition::defaultValue());

    // A branch's node is required but may be null (which is how a branch without one is written).
    const std::string branch = R"({"name": "b", "viewData": null})";
    const auto configuration = decoded<ConditionalViewConfiguration>(R"({"mainIfConditionData": )" + branch
        + R"(, "additionalConditionsData": [], "elseCaseData": )" + branch + "}");
    EXPECT_EQ(configuration.mainIfConditionData.name, "b");
    EXPECT_FALSE(configuration.mainIfConditionData.viewData);
    EXPECT_TRUE(failsToDecode<ConditionalViewData>(R"({"name": "b"})"));
    EXPECT_TRUE(failsToDecode<ConditionalViewConfiguration>(
        R"({"mainIfConditionData": )" + branch + R"(, "elseCaseData": )" + branch + "}"));
    EXPECT_FALSE(decoded<ConditionalViewData>(R"({"viewData": null, "condition": 7})").condition.has_value());
}

TEST(ConditionalViewConfigurationTests, BranchesListTheirNodesInOrderAndReadBack)
{
    ConditionalViewConfiguration configuration;
    configuration.mainIfConditionData.viewData = std::make_shared<ViewData>(ViewType::text);
    configuration.mainIfConditionData.condition = ConditionExpression(Condition::never());
    ConditionalViewData middle;
    middle.name = "middle";
    configuration.additionalConditionsData = {middle};
    configuration.elseCaseData.viewData = std::make_shared<ViewData>(ViewType::image);
    const auto nodes = configuration.allViewData();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->viewType(), ViewType::text);
    EXPECT_EQ(nodes[1]->viewType(), ViewType::image);
    EXPECT_EQ(configuration.allConditionsData().size(), 3u);
    EXPECT_EQ(configuration.elseCaseData.id(), nodes[1]->identifier().uuidString());
    EXPECT_EQ(middle.id(), "");

    const auto json = encoded(configuration);
    EXPECT_FALSE(json.at("elseCaseData").as_object().contains("condition"));
    EXPECT_TRUE(json.at("elseCaseData").at("viewData").is_object());
    EXPECT_TRUE(json.at("additionalConditionsData").at(0).at("viewData").is_null());
    const auto back = testsupport::roundTripped(configuration);
    EXPECT_EQ(back.mainIfConditionData.condition, configuration.mainIfConditionData.condition);
    ASSERT_TRUE(back.elseCaseData.viewData);
    EXPECT_EQ(back.elseCaseData.viewData->identifier(), nodes[1]->identifier());
    EXPECT_EQ(back.hashValue(), configuration.hashValue());
}

TEST(CSSStyleOverridesTests, OverridesAreStrictAndValidOnlyWithinOneKind)
{
    struct Case {
        const char* existing;
        const char* overriding;
        bool valid;
    };
    for (const auto& [existing, overriding, valid] : std::initializer_list<Case>{{".a", ".b", true}, {"#a", "#b", true},
             {"p", "h1", true}, {".a", "#b", false}, {".a", "b", false}, {"", "b", false}, {"a", "", false}}) {
        const CSSStyleOverrides::Override entry{existing, overriding};
        EXPECT_EQ(entry.isValid(), valid) << existing << " " << overriding;
    }
    EXPECT_EQ((CSSStyleOverrides::Override{".a", ".b"}).id(), ".a->.b");

    CSSStyleOverrides overrides;
    EXPECT_TRUE(overrides.isEmpty());
    overrides.addOverride(".a", ".b");
    overrides.addOverride(".a", ".b");
    overrides.addOverride(".a", ".c");
    EXPECT_EQ(overrides.overrides.size(), 2u);
    EXPECT_EQ(encoded(overrides), parsedJson(R"({"overrides": [{"existingSelector": ".a", "overridingSelector": ".b"},
                                     {"existingSelector": ".a", "overridingSelector": ".c"}]})"));
    expectRoundTrip(overrides);
    EXPECT_TRUE(failsToDecode<CSSStyleOverrides>("{}"));
    EXPECT_TRUE(failsToDecode<CSSStyleOverrides>(R"({"overrides": [{"existingSelector": ".a"}]})"));
}
