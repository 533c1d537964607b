#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/layout/ImageLoader.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewDataAccessibility.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/node/ViewDataBindings.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/properties/TextFonts.h"

using namespace vitrane::ui;
using testsupport::FixedContentProvider;

namespace {

std::shared_ptr<ViewData> contentNode(const std::function<void(ViewData&)>& change, ViewType kind = ViewType::empty)
{
    auto node = std::make_shared<ViewData>(kind);
    change(*node);
    return node;
}

ViewDataVariation variationWhen(ConditionExpression condition, const std::function<void(ViewData&)>& change)
{
    return {"", std::move(condition), contentNode(change)};
}

ColorInfo colorNamed(std::string name)
{
    return ColorInfo(std::move(name), 0, 0, 1, 1, "", ColorSelection::system);
}

ColorInfo boundColor(std::string binding)
{
    ColorInfo color;
    color.colorSelection = ColorSelection::binding;
    color.bindingIdentifier = std::move(binding);
    return color;
}

std::shared_ptr<FixedContentProvider> providerOf(const std::function<void(testsupport::FixedContent&)>& fill)
{
    testsupport::FixedContent content;
    fill(content);
    return FixedContentProvider::make(std::move(content));
}

Condition contentCondition(ConditionComparator comparator, std::string value)
{
    return {ConditionType::content, comparator, std::move(value)};
}

} // namespace

TEST(NodeBackgroundTests, EachStyleDrawsItsKind)
{
    const auto provider = providerOf([](auto& content) { content.texts = {{"brand", "#ff0000"}}; });
    struct Case {
        BackgroundStyle style;
        ColorInfo color;
        std::string expected;
    } cases[] = {
        {BackgroundStyle::solid, colorNamed("default"), "EmptyView()\n"},
        {BackgroundStyle::solid, boundColor("brand"), "Color(#ff0000)\n"},
        {BackgroundStyle::capsule, colorNamed("default"), "Capsule(style: continuous).fill(#000000)\n"},
        {BackgroundStyle::circle, boundColor("brand"), "Circle().fill(#ff0000)\n"},
        {BackgroundStyle::image, boundColor("brand"), "EmptyView()\n"},
    };
    for (const auto& c : cases) {
        const auto node = contentNode([&](ViewData& node) {
            node.setBackgroundStyle(c.style);
            node.setColor(c.color);
        });
        EXPECT_EQ(backgroundView(*node, *provider).description(), c.expected) << foundation::rawValue(c.style);
    }

    // The style and the colour are read across the variations.
    const auto varied = contentNode([](ViewData& node) {
        node.setVariations({variationWhen(Condition::any(), [](ViewData& data) {
            data.setBackgroundStyle(BackgroundStyle::circle);
            data.setColor(boundColor("brand"));
        })});
    });
    EXPECT_EQ(backgroundView(*varied, *provider).description(), "Circle().fill(#ff0000)\n");
    const auto gradient = contentNode([](ViewData& node) { node.setBackgroundStyle(BackgroundStyle::linearGradient); });
    EXPECT_EQ(backgroundView(*gradient, *provider).description().rfind("LinearGradient(", 0), 0u);
}

TEST(NodeBackgroundTests, TheImageIsBoundClippedAndHiddenFromAccessibility)
{
    const auto provider = providerOf([](auto& content) {
        content.images = {{"hero", ContentImage::file("/content/hero.png")}};
    });
    const auto node = contentNode([](ViewData& node) {
        node.setBackgroundStyle(BackgroundStyle::image);
        node.setBackgroundImageInfo({"", false, ContentMode::fill, false});
    });
    EXPECT_EQ(backgroundView(*node, *provider).description(), "EmptyView()\n");

    // At its own size, without a content mode.
    node->modifyBackgroundImageInfo([](BackgroundImageInfo& info) {
        info.imageBinding = "hero";
        info.aspectRatioContentMode.reset();
    });
    EXPECT_EQ(backgroundView(*node, *provider).description(),
        "environment(accessibilityEnabled: false)\n"
        "  accessibilityHidden(true)\n"
        "    accessibilityIgnoresInvertColors(false)\n"
        "      clipped(antialiased: false)\n"
        "        Image(file: \"/content/hero.png\")\n");

    node->modifyBackgroundImageInfo([](BackgroundImageInfo& info) {
        info.isResizable = true;
        info.aspectRatioContentMode = ContentMode::fill;
        info.ignoreAccessibilityInvertColor = true;
    });
    EXPECT_EQ(backgroundImage(*node, *provider).description(),
        "environment(accessibilityEnabled: false)\n"
        "  accessibilityHidden(true)\n"
        "    accessibilityIgnoresInvertColors(true)\n"
        "      clipped(antialiased: false)\n"
        "        aspectRatio(nil, contentMode: fill)\n"
        "          Image(file: \"/content/hero.png\", resizable)\n");

    // What the provider hands out for a binding without an image is shown as it is.
    node->modifyBackgroundImageInfo([](BackgroundImageInfo& info) { info.imageBinding = "missing"; });
    EXPECT_NE(
        backgroundImage(*node, *provider).description().find("Image(data: \"placeholder_image\""), std::string::npos);
}

TEST(NodeBackgroundTests, ProviderImagesBecomeRuntimeImages)
{
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(imageOf(ContentImage::file("/a.png")).description(), "Image(file: \"/a.png\")\n");
    // The placeholder asset is a picture of the application's own, decoded like any other.
    const auto placeholder = imageOf(ContentImage::placeholder()).payload().source;
    EXPECT_EQ(placeholder.name, "placeholder_image");
    const auto decoded = platform::ui::ImageLoader::load(placeholder);
    EXPECT_FALSE(decoded->error());
    EXPECT_EQ(decoded->size(), (platform::ui::Size{160, 120}));
    EXPECT_EQ(imageOf(ContentImage::named("logo")).description(), "Image(placeholder)\n");
    EXPECT_EQ(*imageOf(ContentImage::data(bytes)).payload().source.bytes, *bytes);
    EXPECT_TRUE(imageOf(ContentImage::empty()).payload().source.bytes->empty());
}

TEST(NodeAccessibilityTests, LabelsAndHintsResolveThroughTheProvider)
{
    const auto provider = providerOf([](auto& content) {
        content.texts = {{"label", "Buy <b>${model}</b> now"}, {"hint", "Opens ${page}"}, {"model", "<i>Aurel</i> 5"},
            {"page", "the store"}, {"nothing", ""}};
        content.accessibilityText = [](const ViewData& node, bool alternate) {
            return node.content() == "photo" ? std::string(alternate ? "Back photo" : "Front photo") : std::string();
        };
    });
    AccessibilityInfo info;
    info.accessibilityLabel = "label";
    info.accessibilityHint = "hint";
    info.accessibilityLabelTokens = {{"${model}", "model"}};
    info.accessibilityHintTokens = {{"${page}", "page"}};

    const auto text = contentNode([&](ViewData& node) { node.setAccessibilityInfo(info); }, ViewType::text);
    EXPECT_EQ(accessibilityLabel(*text, false, *provider, {}), "Buy Aurel 5 now");
    EXPECT_EQ(accessibilityHint(*text, false, *provider, {}), "Opens the store");
    // The alternate description is used even when it is the default one.
    EXPECT_EQ(accessibilityLabel(*text, true, *provider, {}), std::nullopt);
    EXPECT_EQ(accessibilityHint(*text, true, *provider, {}), std::nullopt);
    // A label bound to empty text is an empty label, not none.
    text->modifyAccessibilityInfo([](AccessibilityInfo& info) { info.accessibilityLabel = "nothing"; });
    EXPECT_EQ(accessibilityLabel(*text, false, *provider, {}), "");

    // An image's label is the provider's; its own is not consulted, its hint is.
    const auto image = contentNode(
        [&](ViewData& node) {
            node.setAccessibilityInfo(info);
            node.setContent("photo");
        },
        ViewType::image);
    EXPECT_EQ(accessibilityLabel(*image, false, *provider, {}), "Front photo");
    EXPECT_EQ(accessibilityLabel(*image, true, *provider, {}), "Back photo");
    EXPECT_EQ(accessibilityHint(*image, false, *provider, {}), "Opens the store");
    image->setContent("other");
    EXPECT_EQ(accessibilityLabel(*image, false, *provider, {}), std::nullopt);
    // A symbol image is no image here: its own label counts.
    const auto symbol = contentNode([&](ViewData& node) { node.setAccessibilityInfo(info); }, ViewType::systemImage);
    EXPECT_EQ(accessibilityLabel(*symbol, false, *provider, {}), "Buy Aurel 5 now");
}

TEST(NodeAccessibilityTests, TraitsMapToTheRuntimesTraitWords)
{
    const std::pair<QVUIAccessibilityTrait, std::string_view> traits[] = {
        {QVUIAccessibilityTrait::button, "isButton"},
        {QVUIAccessibilityTrait::link, "isLink"},
        {QVUIAccessibilityTrait::image, "isImage"},
        {QVUIAccessibilityTrait::staticText, "isStaticText"},
        {QVUIAccessibilityTrait::summaryElement, "isSummaryElement"},
        {QVUIAccessibilityTrait::allowsDirectInteraction, "allowsDirectInteraction"},
        {QVUIAccessibilityTrait::causesPageTurn, "causesPageTurn"},
        {QVUIAccessibilityTrait::header, "isHeader"},
        {QVUIAccessibilityTrait::modal, "isModal"},
        {QVUIAccessibilityTrait::selected, "isSelected"},
    };
    for (const auto& [trait, word] : traits)
        EXPECT_EQ(accessibilityTraits(trait), word);
}

TEST(NodeAccessibilityTests, ActionsJoinInListOrderAndNameTheirTargets)
{
    EXPECT_TRUE(actionTargetIdentifiers(ViewData()).empty());
    const auto action = [](std::string key, std::string tag, Action::IdentifierType type) {
        Action action;
        action.key = std::move(key);
        action.viewTag = std::move(tag);
        action.identifierType = type;
        return action;
    };
    const auto node = contentNode([&](ViewData& node) {
        node.setScrollActions({action("scroll", "", Action::IdentifierType::viewKey)});
        node.setActions({action("tap", "tapTag", Action::IdentifierType::viewTag)});
        node.setOnAppearActions(
            {action("appear", "", Action::IdentifierType::viewKey), action("", "", Action::IdentifierType::viewKey)});
        node.setVideoEndActions({action("video", "", Action::IdentifierType::viewKey)});
        node.setToggleOnActions({action("toggle", "", Action::IdentifierType::viewKey)});
    });
    EXPECT_EQ(allActions(*node).size(), 4u);
    EXPECT_EQ(actionTargetIdentifiers(*node), (std::vector<std::string>{"tapTag", "appear", "", "scroll"}));
}

TEST(NodeBindingTests, BindingIdentifiersGatherEveryBindingTheNodeNames)
{
    EXPECT_TRUE(bindingIdentifiers(ViewData()).empty());
    EXPECT_EQ(bindingIdentifiers(*contentNode([](ViewData& node) {
        node.setContent("t");
        node.setTokens({{"${a}", "t"}, {"${b}", ""}});
        node.setTextColor(boundColor(""));
    })),
        std::set<std::string>{"t"});

    const auto node = contentNode([](ViewData& node) {
        node.setContent("content");
        node.setTokens({{"${price}", "price"}});
        node.setPlaceholderImageBinding("placeholder");
        node.setDataBindingIdentifier("data");
        node.setTintColor(boundColor("tint"));
        node.setActivityIndicatorColor(boundColor("spinner"));
        node.setBackgroundImageInfo({"background", true, std::nullopt, true});
        node.setShowForDataIdentifier("showFor");
        FallbackBindingProvider fallbacks;
        fallbacks.setFallbackBinding("fallback", "default");
        node.setFallbackBindingProvider(fallbacks);
        const Condition locale{ConditionType::locale, ConditionComparator::equalTo, "en_US"};
        node.setVariations({
            variationWhen(CompositeCondition(ConditionJoiner::and_,
                              {locale, contentCondition(ConditionComparator::isAvailable, "whole")}),
                [](ViewData&) {}),
            variationWhen(Condition::never(), [](ViewData&) {}),
            variationWhen(contentCondition(ConditionComparator::equalTo, "value|equal"), [](ViewData&) {}),
            variationWhen(contentCondition(ConditionComparator::equalTo, "unsplit"), [](ViewData&) {}),
            variationWhen(contentCondition(ConditionComparator::lessThan, "1|less"), [](ViewData&) {}),
            variationWhen(contentCondition(ConditionComparator::isNotAvailable, "a|b|c"), [](ViewData&) {}),
        });
        ConditionalViewConfiguration branches;
        branches.mainIfConditionData.condition = contentCondition(ConditionComparator::notEqualTo, "x|branch");
        branches.additionalConditionsData.push_back({});
        branches.elseCaseData.condition = contentCondition(ConditionComparator::isNotAvailable, "no|elseBranch");
        node.setConditionalViewConfiguration(branches);
    });
    EXPECT_EQ(bindingIdentifiers(*node),
        (std::set<std::string>{"content", "price", "placeholder", "data", "tint", "spinner", "background", "showFor",
            "fallback", "whole", "equal", "a|b|c", "branch", "elseBranch"}));
}

TEST(NodeBindingTests, FallbackBindingsChangeInPlaceWithOneAnnouncementEach)
{
    ViewData node;
    int announcements = 0;
    auto subscription = node.objectWillChange().sink([&](platform::Void) { ++announcements; });
    EXPECT_EQ(fallbackBinding(node, "d"), std::nullopt);
    setFallbackBinding(node, "f1", "d");
    setFallbackBinding(node, "y", "x");
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(fallbackBinding(node, "d"), "f1");
    changeDefaultBinding(node, "d", "e");
    EXPECT_EQ(fallbackBinding(node, "e"), "f1");
    removeFallbackBinding(node, "x");
    EXPECT_EQ(announcements, 4);
    EXPECT_EQ(node.fallbackBindingProvider().fallbackBindings,
        (std::vector<FallbackBindingProvider::FallbackBinding>{{"e", "f1"}}));
}

TEST(NodeTextTests, TheTitleAsksTheProviderOnlyForAnIdentifier)
{
    const auto provider = providerOf([](auto& content) {
        content.texts = {{"", "asked"}, {" ", "<b>Blank</b> ${x}"}};
    });
    NavigationInfo navigation;
    EXPECT_EQ(navigation.title(*provider), "");
    navigation.titleBindingIdentifier = " ";
    EXPECT_EQ(navigation.title(*provider), "<b>Blank</b> ${x}");
}

TEST(NodeTextTests, TheDisplayTextReadsItsFlagsContentAndTokensAcrossVariations)
{
    const auto provider = providerOf([](auto& content) {
        content.texts = {{"gb", "%@ GB"}, {"storage", "${size} of ${legal}"}, {"price", "$999"}, {"size", "256"}};
    });
    const auto node = contentNode([](ViewData& node) {
        node.setContent("own");
        node.setSliderContent({"gb", "capacity", 0});
        node.setLegalDisclaimerTokens({"${legal}"});
        node.setVariations({variationWhen(Condition::any(), [](ViewData& data) {
            data.setContent("storage");
            data.setTokens({{"${size}", "size"}, {"${legal}", "price"}});
        })});
    });
    EXPECT_EQ(formatTextValue(*node, {}, *provider), "256 of ${legal}");

    auto slider = std::make_shared<StateProperty>();
    slider->sliderValue = 512.7;
    node->setVariations({variationWhen(Condition::any(), [](ViewData& data) { data.setUseSliderText(true); })});
    EXPECT_EQ(formatTextValue(*node, {{"capacity", slider}}, *provider), "512 GB");

    node->setTokens({{"${x}", "price"}});
    EXPECT_EQ(replacingTokens(*node, "from ${x}", {}, *provider), "from $999");
    EXPECT_EQ(replacingTokens(*node, "no placeholder", {}, *provider), "no placeholder");
}

TEST(NodeTextTests, FontsAndOptionsReadTheNodeAsStored)
{
    FontInfo font;
    font.setFontName("title2");
    font.fontWeight = "bold";
    const auto node = contentNode([&](ViewData& node) {
        node.setFont(font);
        node.setAlignment("topLeading");
        node.setAccessibilityContainerAlignment("bottom");
        node.setImageScale("Large");
        node.setContentMode("none");
        node.setRenderingMode("template");
        node.setDateComponents({"pickerHourMinuteComponent"});
        node.setRangeStart(2);
        node.setRangeEnd(1);
        node.setMultiTextAlignment(TextAlignmentOption::center);
        node.setVariations({variationWhen(Condition::any(), [](ViewData& data) {
            FontInfo large;
            large.fontSize = 40;
            data.setFont(large);
            data.setAlignment("bottom");
        })});
    });
    EXPECT_EQ(effectiveFontSize(*node), 17);
    EXPECT_EQ(textFont(*node, std::nullopt), textFont(font, std::nullopt));
    EXPECT_EQ(formattedTextFont(*node, "DejaVu Serif"), formattedTextFont(font, "DejaVu Serif"));
    EXPECT_EQ(nsFont(*node, std::nullopt), nsFont(font, std::nullopt));

    EXPECT_EQ(alignmentValue(*node), platform::ui::Alignment::topLeading());
    EXPECT_EQ(horizontalAlignmentValue(*node), platform::ui::HorizontalAlignment::center);
    EXPECT_EQ(accessibilityContainerHorizontalAlignment(*node), platform::ui::HorizontalAlignment::center);
    EXPECT_EQ(accessibilityContainerVerticalAlignment(*node), platform::ui::VerticalAlignment::bottom);
    EXPECT_EQ(imageScaleValue(*node), ImageScale::medium);
    EXPECT_EQ(interpolationValue(*node), ImageInterpolation::none);
    EXPECT_EQ(contentModeValue(*node), std::nullopt);
    EXPECT_TRUE(isTemplateRenderingMode(*node));
    EXPECT_EQ(datePickerComponents(*node), (DatePickerComponents{false, true}));
    EXPECT_EQ(valueRange(*node), std::nullopt);
    EXPECT_EQ(effectiveMultilineTextAlignment(*node, platform::ui::ContentSizeCategory::accessibilityLarge),
        platform::ui::TextAlignment::center);
}
