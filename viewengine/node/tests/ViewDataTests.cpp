#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>

#include "foundation/coding/Coding.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/properties/AxisCoding.h"
#include "viewengine/properties/SizeCategoryCoding.h"

using namespace vitrane::ui;
using testsupport::parsedJson;

namespace {

template <typename T> boost::json::value jsonOf(const T& value)
{
    auto result = foundation::coding::encodeValue(value);
    EXPECT_TRUE(result.isSuccess());
    return result.isSuccess() ? result.value() : boost::json::value{};
}

// Each property of a node as JSON, and whether it holds its type's value-initialised value.
struct PropertyView {
    std::map<std::string, boost::json::value> json;
    std::set<std::string> valueInitialised;
};

PropertyView viewOf(const ViewData& node)
{
    PropertyView view;
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    view.json[#name] = jsonOf(node.name());                                                                            \
    if (Type(node.name()) == Type{})                                                                                   \
        view.valueInitialised.insert(#name);
#include "viewengine/node/ViewDataProperties.inc"
    return view;
}

// Objects match when each expected key matches; everything else exactly.
bool matches(const boost::json::value& expected, const boost::json::value& actual)
{
    if (expected.is_object() && actual.is_object()) {
        for (const auto& [key, value] : expected.as_object()) {
            const auto* found = actual.as_object().if_contains(key);
            if (!found || !matches(value, *found))
                return false;
        }
        return true;
    }
    if (expected.is_number() && actual.is_number())
        return expected.to_number<double>() == actual.to_number<double>();
    return expected == actual;
}

// The blank values that differ from a zero, an empty text or list, false or the first case of an
// enumeration, and a few records worth spelling out. Records are matched on the keys given.
constexpr const char* blankNodeFixture = R"({
  "dateText": {"pickerKey": "", "dateFormat": "MMM d, yyyy h:mm a"},
  "lineLimit": -1, "autoInsertRtlTag": true, "strokeWidth": 1, "opacity": 1,
  "relativeWidth": -1, "relativeHeight": -1, "relativeWidthToParent": -1, "relativeHeightToParent": -1,
  "width": -1, "height": -1,
  "flexibleFrameInfo": {"minWidth": -1, "maxWidth": -1, "minHeight": -1, "maxHeight": -1, "idealWidth": -1,
    "idealHeight": -1},
  "spacing": 8, "radius": -1, "showsIndicators": true, "scrollClipsContent": true, "isInteractable": true,
  "pickerType": "static", "pickerViewStyle": "segmented",
  "customPickerStyle": {"layout": "horizontal", "spacing": 8, "animateSelection": true, "isLazy": false,
    "rowSpacing": 8, "columns": 2, "maximumSelection": 2},
  "multiLevelPickerConfiguration": {"subCollectionIdentifier": "", "numberOfColumns": 2, "columnSpacing": 15,
    "rowSpacing": 15, "gridPadding": {"top": 0, "leading": 0, "bottom": 0, "trailing": 0}, "isLazyGrid": true,
    "autoScrollToPreviousSelection": true, "animateScrollToPreviousSelection": true},
  "pickerConfiguration": {"defaultSelection": "", "selectionName": "", "resetSelectionForSession": true,
    "useValueForDefaultSelection": false},
  "collectionViewConfiguration": {"spacing": 0, "isLazy": false, "layout": "vertical", "useUniqueTemplates": false},
  "menuConfiguration": {"menuStyle": "Default", "indicatorVisibility": "Automatic"},
  "rangeEnd": 1, "step": 1, "dateComponents": ["pickerDateComponent"],
  "matchedGeometryProperties": ["frame"],
  "multiTextAlignment": "leading", "accessibilityMultiTextAlignment": "leading",
  "qrCodeInfo": {"style": 0, "borderColor": {"hexValue": "178BCC", "alpha": 1}, "logoColor": {"hexValue": "178BCC"},
    "dotColor": {"hexValue": "999999"}, "backgroundColor": {"hexValue": "FFFFFF"}, "embedSymbol": true,
    "symbolName": "vastellogo", "symbolStrokeRadius": 8, "symbolScale": 0.3, "borderWidth": 8,
    "borderCornerRadius": 18, "padding": 8, "correctionLevel": 3},
  "pageTabInfo": {"indicatorTintColor": {"colorName": "white", "red": 0, "alpha": 1, "hexValue": ""},
    "pageControlBottomPadding": 16},
  "isAnimating": true, "textMinimumScaleFactor": 1, "selfSizingAssetScaleFactor": 3,
  "blurEffectStyle": "System Thin Material", "buttonPressScale": 0.95,
  "animationInfo": {"duration": -1, "delay": -1, "scrollFromBottomThreshold": 40, "response": 0.55,
    "dampingFraction": 0.825, "offset": {"x": 0, "y": 20}, "opacity": 0.5, "scale": 1, "onlyAnimateOnce": true},
  "expansionAnimationInfo": {"duration": -1, "response": 0.55, "onlyAnimateOnce": true},
  "animateOnAppearAnimationInfo": {"delay": -1, "dampingFraction": 0.825, "opacity": 0.5},
  "cascadeAnimationInfo": {"isEnabled": false, "disableForScreenReader": true, "startingYOffset": 20,
    "startingOpacity": 0, "animationInfo": {"duration": -1, "response": 0.55}},
  "webViewInfo": {"routePath": "", "basePath": "", "preLoadsWebContent": true},
  "viewContext": {"publishedValueName": "", "disablePickerOptionCondition": {"conditionName": ""}}
})";

struct Counter {
    int count = 0;
    platform::AnyCancellable token;
    explicit Counter(const ViewData& node)
        : token(node.objectWillChange().sink([this](const platform::Void&) { ++count; }))
    {
    }
};

std::vector<const ViewData*> descendants(const ViewData& node)
{
    std::vector<const ViewData*> found;
    for (const auto list : ViewData::childViewKeyPaths()) {
        for (const auto& child : node.children(list)) {
            found.push_back(child.get());
            const auto below = descendants(*child);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

std::vector<std::string> namesOf(const ViewDataList& nodes)
{
    std::vector<std::string> names;
    for (const auto& node : nodes)
        names.push_back(node->name());
    return names;
}

} // namespace

TEST(ViewDataDefaultsTests, ABlankNodeHoldsTheCatalogueDefaults)
{
    const ViewData node;
    const auto view = viewOf(node);
    const auto fixture = parsedJson(blankNodeFixture).as_object();
    for (const auto& [name, expected] : fixture) {
        ASSERT_TRUE(view.json.count(std::string(name))) << name;
        EXPECT_TRUE(matches(expected, view.json.at(std::string(name))))
            << name << ": " << boost::json::serialize(view.json.at(std::string(name)));
    }
    // Everything the fixture leaves out is a zero, empty, false or first-case value.
    for (const auto& [name, json] : view.json) {
        if (!fixture.contains(name)) {
            EXPECT_TRUE(view.valueInitialised.count(name)) << name << ": " << boost::json::serialize(json);
        }
    }
    EXPECT_EQ(node.viewType(), ViewType::empty);
    EXPECT_FALSE(node.isRootView);
    EXPECT_FALSE(node.generalDataDecoded.has_value());
    EXPECT_EQ(node.debugDescriptionPrefix, "");
    // Records whose blank value writes nothing: their fields.
    EXPECT_EQ(node.font().fontSize, -1);
    EXPECT_EQ(node.font().superscriptSizeRatio, 0.7);
    EXPECT_TRUE(node.font().isScalingCustomFont);
    EXPECT_EQ(node.gridViewConfiguration().numberOfColumns, 2);
    EXPECT_EQ(node.gridViewConfiguration().columnSpacing, 15);
    EXPECT_EQ(node.bentoViewConfiguration().tileCornerRadius, 25);
    EXPECT_TRUE(node.textGeneratorConfiguration().refreshViewsOnValueChange);
    EXPECT_TRUE(node.backgroundImageInfo().isResizable);
    EXPECT_TRUE(node.clipStyle().antialiased);
    EXPECT_EQ(node.disclosureGroupConfiguration().accessoryViewRotationAngle, 90);
    EXPECT_EQ(node.scaleInfo().scale, 1);
}

TEST(ViewDataDefaultsTests, EachNodeHasItsOwnIdentityAndRuntimeState)
{
    const ViewData first;
    const ViewData second;
    EXPECT_NE(first.identifier(), second.identifier());
    ASSERT_TRUE(first.property());
    EXPECT_NE(first.property(), second.property());
    EXPECT_EQ(first.property(), first.property());
    first.property()->text = "changed";
    EXPECT_EQ(second.property()->text, "");
    EXPECT_TRUE(second.property()->isVisible);
    EXPECT_EQ(second.property()->type, StatePropertyType::data);

    EXPECT_EQ(&ViewData::defaultNode(), &ViewData::defaultNode());
    EXPECT_EQ(ViewData::defaultNode().viewType(), ViewType::empty);
    EXPECT_TRUE(ViewData::defaultNode().property());
    EXPECT_EQ(first.id(), &first);
}

TEST(ViewDataKeyTests, KeysAreFoundByTheirExactNames)
{
    EXPECT_EQ(ViewData::allCodingKeys().size(), 241u);
    EXPECT_EQ(ViewData::codingKey("tintColor"), ViewData::CodingKeys::tintColor);
    EXPECT_EQ(static_cast<int>(ViewData::CodingKeys::tintColor), 240);
    EXPECT_EQ(static_cast<int>(ViewData::CodingKeys::identifier), 0);
    EXPECT_EQ(static_cast<int>(ViewData::CodingKeys::isAutoGenerated), 203);
    for (const char* name : {"windowInfo", "isAnimatableVideo", "customToggleStyle", "variations", "identifier"})
        EXPECT_TRUE(ViewData::codingKey(name).has_value()) << name;
    for (const char* name : {"property", "Identifier", " identifier", "", "tintcolor"})
        EXPECT_FALSE(ViewData::codingKey(name).has_value()) << name;
    std::set<std::string_view> names;
    for (const auto key : ViewData::allCodingKeys()) {
        EXPECT_EQ(ViewData::codingKey(ViewData::stringValue(key)), key);
        names.insert(ViewData::stringValue(key));
    }
    EXPECT_EQ(names.size(), 241u);
}

TEST(ViewDataPublishingTests, AWriteAnnouncesOnceBeforeItStores)
{
    ViewData node;
    std::vector<double> seenAtAnnouncement;
    auto token
        = node.objectWillChange().sink([&](const platform::Void&) { seenAtAnnouncement.push_back(node.opacity()); });
    node.setOpacity(0.5);
    node.setOpacity(0.5);
    EXPECT_EQ(seenAtAnnouncement, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(node.opacity(), 0.5);
    node.setOpacity(1);
    EXPECT_EQ(node.opacity(), 1);
    EXPECT_EQ(seenAtAnnouncement.size(), 3u);
}

TEST(ViewDataPublishingTests, ReadsNeitherAnnounceNorMakePublishers)
{
    ViewData node;
    Counter counter(node);
    (void)node.opacity();
    (void)node.views();
    (void)node.textColor();
    (void)node.tokenBindings();
    node.isRootView = true;
    node.generalDataDecoded = 3;
    node.debugDescriptionPrefix = "  ";
    EXPECT_EQ(counter.count, 0);
    EXPECT_FALSE(node.hasPublisher(ViewData::PublishedProperty::opacity));
    EXPECT_FALSE(node.hasPublisher(ViewData::PublishedProperty::views));
}

TEST(ViewDataPublishingTests, APropertyPublisherGivesTheCurrentValueThenEveryWrite)
{
    std::vector<std::string> seen;
    platform::AnyCancellable token;
    {
        ViewData node;
        node.setName("first");
        token = node.namePublisher().sink([&](const std::string& name) { seen.push_back(name); });
        EXPECT_TRUE(node.hasPublisher(ViewData::PublishedProperty::name));
        node.setName("second");
        node.setName("second");
        node.modifyName([](std::string& name) { name += "!"; });
        std::vector<std::string> again;
        auto other = node.namePublisher().sink([&](const std::string& name) { again.push_back(name); });
        EXPECT_EQ(again, std::vector<std::string>{"second!"});
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "second", "second!"}));
}

TEST(ViewDataPublishingTests, AnInPlaceChangeAnnouncesOnceAndAChildAnnouncesOnItsOwn)
{
    ViewData parent;
    Counter parentCounter(parent);
    parent.modifyViews([](ViewDataList& views) {
        for (int i = 0; i < 3; ++i)
            views.push_back(std::make_shared<ViewData>());
    });
    EXPECT_EQ(parentCounter.count, 1);
    ASSERT_EQ(parent.views().size(), 3u);

    Counter childCounter(*parent.views()[0]);
    parent.views()[0]->setOpacity(0.3);
    EXPECT_EQ(childCounter.count, 1);
    EXPECT_EQ(parentCounter.count, 1);
    parent.setViews({});
    EXPECT_EQ(parentCounter.count, 2);
    EXPECT_TRUE(parent.views().empty());

    // A change that throws still commits, once.
    EXPECT_THROW(parent.modifyLineLimit([](std::int64_t& limit) {
        limit = 4;
        throw std::runtime_error("stop");
    }),
        std::runtime_error);
    EXPECT_EQ(parent.lineLimit(), 4);
    EXPECT_EQ(parentCounter.count, 3);
}

TEST(ViewDataPublishingTests, WritingGeneralDataEmptiesItsCache)
{
    ViewData node;
    Counter counter(node);
    node.generalDataDecoded = std::string("decoded");
    node.setGeneralData({1, 2});
    EXPECT_FALSE(node.generalDataDecoded.has_value());
    node.generalDataDecoded = std::string("decoded");
    node.setGeneralData({1, 2});
    EXPECT_FALSE(node.generalDataDecoded.has_value());
    node.generalDataDecoded = std::string("decoded");
    EXPECT_THROW(node.modifyGeneralData([](std::vector<std::uint8_t>& bytes) {
        bytes.push_back(3);
        throw std::runtime_error("stop");
    }),
        std::runtime_error);
    EXPECT_FALSE(node.generalDataDecoded.has_value());
    EXPECT_EQ(node.generalData(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(counter.count, 3);
}

TEST(ViewDataPublishingTests, TokenBindingsReadLargerTokenFirstAndWriteOnce)
{
    ViewData node;
    EXPECT_TRUE(node.tokenBindings().empty());
    node.setTokens({{"a", "1"}, {"b", "2"}});
    const auto bindings = node.tokenBindings();
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0], (StringTokenBinding{"b", "2"}));
    EXPECT_EQ(bindings[1], (StringTokenBinding{"a", "1"}));

    Counter counter(node);
    node.setTokenBindings({{"x", "first"}, {"x", "second"}});
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(node.tokens(), (TextTokens{{"x", "second"}}));
}

TEST(ViewDataPublishingTests, ANewIdentifierIsAnnouncedAndLeavesChildrenAlone)
{
    ViewData node(ViewType::button);
    const auto before = node.identifier();
    const auto child = node.buttonViews()[0]->identifier();
    Counter counter(node);
    node.assignNewIdentifier();
    EXPECT_NE(node.identifier(), before);
    EXPECT_EQ(node.buttonViews()[0]->identifier(), child);
    EXPECT_EQ(counter.count, 1);
}

TEST(ViewDataChildListTests, TwentyTwoListsReachEveryChild)
{
    const ViewData blank;
    const auto lists = ViewData::childViewKeyPaths();
    EXPECT_EQ(lists.size(), 22u);
    EXPECT_EQ(std::set<ViewData::ChildList>(lists.begin(), lists.end()).size(), 22u);
    for (const auto list : lists)
        EXPECT_TRUE(blank.children(list).empty());

    ViewData node;
    for (const auto list : lists) {
        if (ViewData::isWritable(list))
            node.setChildren(list, {std::make_shared<ViewData>()});
    }
    for (const auto list : lists)
        EXPECT_EQ(node.children(list).size(), ViewData::isWritable(list) ? 1u : 0u);
    EXPECT_EQ(node.alertInfo().titleViewData.size(), 1u);

    // A branch without a node contributes nothing.
    ConditionalViewConfiguration branches;
    branches.elseCaseData.viewData = std::make_shared<ViewData>();
    node.setConditionalViewConfiguration(branches);
    EXPECT_EQ(node.children(ViewData::ChildList::conditionalViewData).size(), 1u);
}

TEST(ViewDataConstructionTests, KindsGetTheirPlaceholderChildren)
{
    using L = ViewData::ChildList;
    struct Case {
        ViewType kind;
        std::map<L, std::vector<ViewType>> lists;
    };
    const std::vector<Case> cases{
        {ViewType::collapsibleText, {{L::views, {ViewType::text, ViewType::text, ViewType::hstack, ViewType::hstack}}}},
        {ViewType::tab, {{L::views, {ViewType::vstack}}}},
        {ViewType::button,
            {{L::buttonViews, {ViewType::vstack}}, {L::sheetviews, {ViewType::vstack}},
                {L::popoverViews, {ViewType::vstack}}}},
        {ViewType::linkButton, {{L::views, {ViewType::vstack}}, {L::buttonViews, {ViewType::vstack}}}},
        {ViewType::navigationView,
            {{L::views, {ViewType::vstack}}, {L::navigationToolbarLeadingContent, {ViewType::hstack}},
                {L::navigationToolbarTrailingContent, {ViewType::hstack}}}},
        {ViewType::navigationLink,
            {{L::navigationLinkContent, {ViewType::vstack}}, {L::navigationLinkDestinationContent, {ViewType::vstack}},
                {L::navigationToolbarLeadingContent, {ViewType::hstack}},
                {L::navigationToolbarTrailingContent, {ViewType::hstack}}}},
        {ViewType::slider,
            {{L::sliderLabels, {ViewType::vstack}}, {L::sliderMaxLabels, {ViewType::vstack}},
                {L::sliderMinLabels, {ViewType::vstack}}}},
        {ViewType::section,
            {{L::headerViews, {ViewType::vstack}}, {L::footerViews, {ViewType::vstack}},
                {L::sectionContents, {ViewType::vstack}}}},
        {ViewType::picker, {{L::views, {ViewType::vstack, ViewType::vstack, ViewType::vstack}}}},
        {ViewType::stepper, {}},
        {ViewType::text, {}},
        {ViewType::empty, {}},
    };
    for (const auto& [kind, expected] : cases) {
        const ViewData node(kind);
        EXPECT_EQ(node.viewType(), kind);
        for (const auto list : ViewData::childViewKeyPaths()) {
            std::vector<ViewType> kinds;
            for (const auto& child : node.children(list)) {
                kinds.push_back(child->viewType());
                EXPECT_EQ(child->accessibilityVisibility(), AccessibilityVisibility::inherited);
            }
            const auto it = expected.find(list);
            EXPECT_EQ(kinds, it == expected.end() ? std::vector<ViewType>{} : it->second)
                << foundation::rawValue(kind) << " list " << static_cast<int>(list);
        }
    }
    for (const auto kind : {ViewType::rectangle, ViewType::spacer, ViewType::divider})
        EXPECT_EQ(ViewData(kind).accessibilityVisibility(), AccessibilityVisibility::disabled);
    EXPECT_EQ(ViewData(ViewType::text).accessibilityVisibility(), AccessibilityVisibility::inherited);
    // Table A placeholders are neither named nor marked.
    EXPECT_EQ(ViewData(ViewType::collapsibleText).views()[0]->name(), "");
    EXPECT_FALSE(ViewData(ViewType::collapsibleText).views()[0]->isAutoGenerated());
}

TEST(ViewDataConstructionTests, SetUpRoutinesNameAndMarkTheirNodes)
{
    struct Case {
        ViewType kind;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {ViewType::picker, {"Options", "Default Option Template", "Selected Option Template"}},
        {ViewType::toggle, {"Label", "Off Label", "On Label"}},
        {ViewType::menu, {"Label", "Content"}},
        {ViewType::collectionView, {"Template", "Empty View"}},
        {ViewType::repeatingView, {"Template", "Empty View"}},
        {ViewType::disclosureGroup, {"Expanded Title", "Collapsed Title", "Accessory", "Content"}},
        {ViewType::localeValueResolver, {"Locale Value Resolver"}},
        {ViewType::textGenerator, {"Text Generator"}},
        {ViewType::multiLevelPicker, {"Default", "Selected", "Secondary Selector"}},
        {ViewType::bentoView, {"Top Accessory View", "Bottom Accessory View", "Content 1", "Content 2", "Content 3"}},
    };
    for (const auto& [kind, names] : cases) {
        const ViewData node(kind);
        EXPECT_EQ(namesOf(node.views()), names) << foundation::rawValue(kind);
        for (const auto& child : node.views()) {
            EXPECT_TRUE(child->isAutoGenerated()) << foundation::rawValue(kind) << " " << child->name();
            EXPECT_EQ(child->viewType(), ViewType::vstack);
        }
    }

    const ViewData bento(ViewType::bentoView);
    const auto all = descendants(bento);
    EXPECT_EQ(all.size(), 11u);
    for (const auto* node : all)
        EXPECT_TRUE(node->isAutoGenerated()) << node->name();
    EXPECT_EQ(namesOf(bento.views()[3]->views()), (std::vector<std::string>{"Tile 2", "Overlay 2"}));

    const ViewData picker(ViewType::multiLevelPicker);
    EXPECT_EQ(descendants(picker).size(), 6u);
    const auto& inner = picker.views()[2]->views();
    EXPECT_EQ(namesOf(inner), (std::vector<std::string>{"Header", "Default", "Selected"}));
    for (const auto& node : inner)
        EXPECT_FALSE(node->isAutoGenerated());

    const ViewData conditional(ViewType::conditionalView);
    EXPECT_TRUE(conditional.views().empty());
    const auto& branches = conditional.conditionalViewConfiguration();
    ASSERT_TRUE(branches.mainIfConditionData.viewData);
    EXPECT_EQ(branches.mainIfConditionData.viewData->name(), "View");
    EXPECT_FALSE(branches.mainIfConditionData.condition.has_value());
    EXPECT_TRUE(branches.additionalConditionsData.empty());
    ASSERT_TRUE(branches.elseCaseData.viewData);
    EXPECT_EQ(branches.elseCaseData.viewData->name(), "Default View");
    EXPECT_TRUE(branches.elseCaseData.viewData->isAutoGenerated());
    EXPECT_EQ(branches.elseCaseData.condition, ConditionExpression(Condition::any()));
    EXPECT_EQ(descendants(conditional).size(), 2u);

    // Identifiers are pairwise unique across everything one call made.
    for (const auto kind : {ViewType::bentoView, ViewType::multiLevelPicker, ViewType::navigationLink}) {
        const ViewData node(kind);
        std::set<foundation::UUID> identifiers{node.identifier()};
        const auto below = descendants(node);
        for (const auto* child : below)
            identifiers.insert(child->identifier());
        EXPECT_EQ(identifiers.size(), below.size() + 1);
    }
}

TEST(ViewDataViewKeyTests, StampingSkipsForeignViewsAndKeepsPageKeys)
{
    auto page = std::make_shared<ViewData>(ViewType::page);
    page->setViewKey("page key");
    auto text = std::make_shared<ViewData>(ViewType::text);
    auto foreign = std::make_shared<ViewData>(ViewType::view);
    foreign->setViewKey("other");
    auto insideForeign = std::make_shared<ViewData>(ViewType::text);
    foreign->setViews({insideForeign});
    auto open = std::make_shared<ViewData>(ViewType::view);
    auto insideOpen = std::make_shared<ViewData>(ViewType::text);
    open->setViews({insideOpen});
    auto toggle = std::make_shared<ViewData>(ViewType::toggle);
    auto label = std::make_shared<ViewData>(ViewType::text);
    toggle->setToggleLabels({label});
    auto video = std::make_shared<ViewData>(ViewType::video);
    auto playButton = std::make_shared<ViewData>(ViewType::text);
    video->setVideoPlayButtons({playButton});
    auto conditional = std::make_shared<ViewData>(ViewType::conditionalView);
    auto alertTitle = std::make_shared<ViewData>(ViewType::text);
    AlertInfo alert;
    alert.titleViewData = {alertTitle};
    text->setAlertInfo(alert);
    page->setViews({text, foreign, open, toggle, video, conditional});

    Counter textCounter(*text);
    page->assignViewKey("K");
    EXPECT_EQ(page->viewKey(), "page key");
    EXPECT_EQ(text->viewKey(), "K");
    EXPECT_EQ(alertTitle->viewKey(), "K");
    EXPECT_EQ(foreign->viewKey(), "other");
    EXPECT_EQ(insideForeign->viewKey(), "");
    EXPECT_EQ(open->viewKey(), "K");
    EXPECT_EQ(insideOpen->viewKey(), "K");
    EXPECT_EQ(toggle->viewKey(), "K");
    EXPECT_EQ(label->viewKey(), "");
    EXPECT_EQ(playButton->viewKey(), "");
    EXPECT_EQ(conditional->conditionalViewConfiguration().mainIfConditionData.viewData->viewKey(), "");
    EXPECT_EQ(textCounter.count, 1);

    // A view already holding the key is entered too, and is stamped again (announced).
    open->setViews({std::make_shared<ViewData>(ViewType::text)});
    Counter openCounter(*open);
    page->assignViewKey("K");
    EXPECT_EQ(open->views()[0]->viewKey(), "K");
    EXPECT_EQ(openCounter.count, 1);
}

TEST(ViewDataCodingTests, ABlankNodeWritesItsIdentityOnlyAndReadsBackEqual)
{
    const ViewData blank(ViewType::empty);
    const auto json = testsupport::encoded(blank);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.as_object().size(), 2u);
    EXPECT_EQ(json.at("identifier"), boost::json::value(blank.identifier().uuidString()));
    EXPECT_EQ(json.at("viewType"), "empty");

    const auto fromEmpty = foundation::coding::decode<std::shared_ptr<ViewData>>("{}");
    ASSERT_TRUE(fromEmpty.isSuccess());
    EXPECT_EQ(testsupport::encoded(*fromEmpty.value()).as_object().size(), 2u);
    EXPECT_NE(fromEmpty.value()->identifier(), blank.identifier());
}

TEST(ViewDataCodingTests, WhatIsWrittenReadsBack)
{
    auto node = std::make_shared<ViewData>(ViewType::button);
    node->setOpacity(0.25);
    node->setLineLimit(3);
    node->setContent("${price}");
    node->setTokens({{"${price}", "product.price"}});
    node->setViewLayout(platform::ui::Axis::vertical);
    node->setHiddenForSizeCategoryLargerThan(ContentSizeCategory::extraLarge);
    node->setGeneralData({0, 255, 7});
    node->setMatchedGeometryProperties({MatchedGeometryProperty::size, MatchedGeometryProperty::frame});
    node->setFrameOrientationVariations({{DeviceOrientation::landscape, FrameProperty{}}});
    node->modifyGridViewConfiguration([](GridViewConfiguration& grid) { grid.numberOfColumns = 3; });
    AlertInfo alert;
    alert.titleViewData = {std::make_shared<ViewData>(ViewType::text)};
    node->setAlertInfo(alert);
    auto text = foundation::coding::encode(node);
    ASSERT_TRUE(text.isSuccess());
    const auto back = foundation::coding::decode<std::shared_ptr<ViewData>>(text.value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value()->identifier(), node->identifier());
    EXPECT_NE(back.value()->id(), node->id());
    EXPECT_EQ(foundation::coding::encode(back.value()).value(), text.value());
    EXPECT_EQ(back.value()->buttonViews().size(), 1u);
    EXPECT_EQ(back.value()->generalData(), node->generalData());
    EXPECT_EQ(back.value()->viewLayout(), platform::ui::Axis::vertical);
    ASSERT_EQ(back.value()->alertInfo().titleViewData.size(), 1u);
    EXPECT_EQ(back.value()->alertInfo().titleViewData[0]->identifier(), alert.titleViewData[0]->identifier());
    const auto json = parsedJson(text.value());
    EXPECT_EQ(json.at("gridViewConfiguration"), parsedJson(R"({"numberOfColumns": 3})"));
    EXPECT_EQ(json.at("matchedGeometryProperties"), parsedJson(R"(["frame", "size"])"));
    EXPECT_EQ(json.at("viewLayout"), 1);
    EXPECT_FALSE(json.as_object().contains("views"));
}

TEST(ViewDataCodingTests, AKeyThatFailsKeepsItsDefault)
{
    const auto node = testsupport::decoded<std::shared_ptr<ViewData>>(
        R"({"opacity": null, "isAnimating": "x", "loopVideo": "x", "lineLimit": "x", "spacing": 4,
            "viewLayout": 2, "views": [{}, 5], "buttonViews": [{}, {"viewType": 5}], "unknown": 1})");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->opacity(), 1);
    EXPECT_TRUE(node->isAnimating());
    EXPECT_FALSE(node->loopVideo());
    EXPECT_EQ(node->lineLimit(), -1);
    EXPECT_EQ(node->spacing(), 4);
    EXPECT_EQ(node->viewLayout(), platform::ui::Axis::horizontal);
    EXPECT_TRUE(node->views().empty());
    ASSERT_EQ(node->buttonViews().size(), 2u);
    EXPECT_EQ(node->buttonViews()[1]->viewType(), ViewType::empty);
    EXPECT_TRUE(testsupport::failsToDecode<std::shared_ptr<ViewData>>("[]"));
    EXPECT_TRUE(testsupport::failsToDecode<std::shared_ptr<ViewData>>("\"node\""));
}

TEST(ViewDataPublishingTests, PublishersOfValuesKeptInPlaceGiveTheCurrentValueThenEveryWrite)
{
    ViewData node;
    std::vector<double> opacities;
    std::vector<bool> hidden;
    std::vector<ColorScheme> schemes;
    auto opacity = node.opacityPublisher().sink([&](double value) { opacities.push_back(value); });
    auto isHidden = node.isHiddenPublisher().sink([&](bool value) { hidden.push_back(value); });
    auto scheme = node.colorSchemePublisher().sink([&](ColorScheme value) { schemes.push_back(value); });
    node.setOpacity(0.5);
    node.setIsHidden(true);
    node.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(opacities, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(hidden, (std::vector<bool>{false, true}));
    EXPECT_EQ(schemes, (std::vector<ColorScheme>{ColorScheme::inherited, ColorScheme::dark}));
}

// The texts of a page mostly share one font: they hold it once between them, and a change to
// one node's font, in place or by a write, leaves the others as they were.
TEST(ViewDataStorageTests, NodesWithEqualFontsHoldItOnceAndChangeItApart)
{
    const auto tree = ViewData::decodeTree(R"({"viewType":"vstack","views":[
        {"viewType":"text","content":"a","font":{"fontSize":13}},
        {"viewType":"text","content":"b","font":{"fontSize":13}},
        {"viewType":"text","content":"c","font":{"fontSize":13}},
        {"viewType":"text","content":"d","font":{"fontSize":11}}]})");
    ASSERT_TRUE(tree.isSuccess());
    const auto& texts = tree.value()->views();
    ASSERT_EQ(texts.size(), 4u);
    ViewData& a = *texts[0];
    ViewData& b = *texts[1];
    ViewData& c = *texts[2];
    ViewData& d = *texts[3];
    EXPECT_EQ(&a.font(), &b.font());
    EXPECT_EQ(&b.font(), &c.font());
    EXPECT_NE(&c.font(), &d.font());

    a.modifyFont([](FontInfo& font) { font.fontSize = 20; });
    b.setFont([] {
        FontInfo font;
        font.fontSize = 30;
        return font;
    }());
    // Properties written after the font move the node's slots.
    c.setOpacity(0.5);
    c.setViewId("moved");
    EXPECT_EQ(a.font().fontSize, 20);
    EXPECT_EQ(b.font().fontSize, 30);
    EXPECT_EQ(c.font().fontSize, 13);
    EXPECT_EQ(d.font().fontSize, 11);

    // A node made later with that font finds it; the ones released leave it readable.
    tree.value()->setViews({});
    const auto later = ViewData::decodeTree(R"({"viewType":"text","font":{"fontSize":13}})");
    ASSERT_TRUE(later.isSuccess());
    EXPECT_EQ(later.value()->font().fontSize, 13);
    ViewData blank;
    blank.setFont(later.value()->font());
    EXPECT_EQ(&blank.font(), &later.value()->font());
}

// Pages are decoded on the pool's threads: fonts kept on one thread are found and read on others.
TEST(ViewDataStorageTests, TreesDecodedOnSeveralThreadsAtOnceShareTheirFonts)
{
    std::string texts;
    for (int i = 0; i < 200; ++i)
        texts += std::string(i ? "," : "") + R"({"viewType":"text","font":{"fontSize":)" + std::to_string(40 + i % 8)
            + "}}";
    const std::string page = R"({"viewType":"vstack","views":[)" + texts + "]}";
    std::vector<std::shared_ptr<ViewData>> trees(4);
    {
        std::vector<std::thread> threads;
        for (auto& tree : trees)
            threads.emplace_back([&tree, &page] { tree = ViewData::decodeTree(page).value(); });
        for (auto& thread : threads)
            thread.join();
    }
    for (const auto& tree : trees) {
        ASSERT_EQ(tree->views().size(), 200u);
        for (std::size_t i = 0; i < 200; ++i) {
            EXPECT_EQ(tree->views()[i]->font().fontSize, 40 + static_cast<double>(i % 8));
            EXPECT_EQ(&tree->views()[i]->font(), &trees[0]->views()[i]->font());
        }
    }
}
