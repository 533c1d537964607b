#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/modifiers/AccessibilityModifiers.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/SizeCategories.h"

using namespace vitrane::ui;
using platform::ui::View;
namespace pui = platform::ui;

namespace {

const View content = pui::Text("a");

std::shared_ptr<ContentProvider> provider(testsupport::FixedContent content = {})
{
    content.texts.emplace("label.buy", "Buy now");
    content.texts.emplace("hint.buy", "Adds it to the bag");
    content.texts.emplace("label.empty", "");
    return std::make_shared<testsupport::FixedContentProvider>(std::move(content));
}

testsupport::FixedContent imageText(std::string text)
{
    testsupport::FixedContent content;
    content.accessibilityText = [text = std::move(text)](const ViewData&, bool) { return text; };
    return content;
}

std::shared_ptr<ViewData> nodeWith(ViewType kind, std::function<void(AccessibilityInfo&)> fill)
{
    auto node = std::make_shared<ViewData>(kind);
    AccessibilityInfo info;
    fill(info);
    node->setAccessibilityInfo(info);
    return node;
}

// What a member does to the content: nothing at all when it is not applicable.
View applied(const QVModifier& modifier, const View& view = content)
{
    return modifier.isApplicable() ? modifier.body(view) : view;
}

// Each test reads the defaults of a folder of its own.
class AccessibilityModifiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder_ = platform::UserDefaults::storageFolder();
        platform::UserDefaults::setStorageFolder(folder_.path());
    }
    void TearDown() override { platform::UserDefaults::setStorageFolder(previousFolder_); }
    static void setAlwaysEnabled(bool on)
    {
        platform::UserDefaults::standard()->set(alwaysEnableAccessibilityVisibilityKey, on);
    }

    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();

private:
    testsupport::TempFolder folder_;
    std::filesystem::path previousFolder_;
};

} // namespace

TEST_F(AccessibilityModifiers, IdentifiersShapedLikeStateKeysAreNotApplied)
{
    const std::string uuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    struct Case {
        std::optional<std::string> id;
        bool applicable;
        std::optional<View> expected;
    };
    const std::vector<Case> cases{
        {"hero.banner", true, content.accessibilityIdentifier("hero.banner")},
        {"text.x." + uuid, false, std::nullopt},
        {uuid, false, std::nullopt},
        {uuid + "..", false, std::nullopt},
        {uuid + ".hero", true, content.accessibilityIdentifier(uuid + ".hero")},
        {"", true, content.accessibilityIdentifier("")},
        {"..", true, content.accessibilityIdentifier("..")},
        {std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const AccessibilityIdModifier id(
            nodeWith(ViewType::text, [&](AccessibilityInfo& i) { i.accessibilityID = c.id; }), provider());
        const auto name = c.id.value_or("none");
        EXPECT_EQ(id.isApplicable(), c.applicable) << name;
        EXPECT_EQ(applied(id).description(), c.expected.value_or(content).description()) << name;
    }
}

TEST_F(AccessibilityModifiers, ANodesTraitReplacesTheTraitOfItsKind)
{
    struct Case {
        ViewType kind;
        std::optional<QVUIAccessibilityTrait> trait;
        std::optional<View> expected;
    };
    const std::vector<Case> cases{
        {ViewType::text, QVUIAccessibilityTrait::header,
            content.accessibilityRemoveTraits("isStaticText").accessibilityAddTraits("isHeader")},
        {ViewType::image, QVUIAccessibilityTrait::button,
            content.accessibilityRemoveTraits("isImage").accessibilityAddTraits("isButton")},
        {ViewType::systemImage, QVUIAccessibilityTrait::selected,
            content.accessibilityRemoveTraits("isImage").accessibilityAddTraits("isSelected")},
        {ViewType::rectangle, QVUIAccessibilityTrait::link, content.accessibilityAddTraits("isLink")},
        {ViewType::text, std::nullopt, std::nullopt},
        {ViewType::button, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const AccessibilityTraitModifier trait(
            nodeWith(c.kind, [&](AccessibilityInfo& i) { i.accessibilityTrait = c.trait; }), provider());
        EXPECT_EQ(trait.isApplicable(), c.expected.has_value()) << static_cast<int>(c.kind);
        EXPECT_EQ(applied(trait).description(), c.expected.value_or(content).description()) << static_cast<int>(c.kind);
    }
    // In the tree the node ends with its own trait only.
    pui::ViewHost host(AccessibilityTraitModifier(
                           nodeWith(ViewType::image,
                               [](AccessibilityInfo& i) { i.accessibilityTrait = QVUIAccessibilityTrait::button; }),
                           provider())
                           .body(pui::Image::placeholder({10, 10}).accessibilityAddTraits("isImage")),
        {100, 100});
    EXPECT_EQ(host.accessibilityTree().description(), "window\n  image [isButton]\n");
}

TEST_F(AccessibilityModifiers, LabelHintSortPriorityChildrenAndInvertColors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        ViewType kind;
        std::function<void(AccessibilityInfo&)> fill;
        View expected; // every member applied in the accessibility modifier's order
        testsupport::FixedContent content = {};
    };
    const std::vector<Case> cases{
        {"nothing set", ViewType::text, [](AccessibilityInfo&) {}, content},
        {"label and hint bound", ViewType::text,
            [](AccessibilityInfo& i) {
                i.accessibilityLabel = "label.buy";
                i.accessibilityHint = "hint.buy";
            },
            content.accessibilityLabel("Buy now").accessibilityHint("Adds it to the bag")},
        {"a label that reads empty is applied", ViewType::text,
            [](AccessibilityInfo& i) { i.accessibilityLabel = "label.empty"; }, content.accessibilityLabel("")},
        {"disclosure groups get neither label nor hint", ViewType::disclosureGroup,
            [](AccessibilityInfo& i) {
                i.accessibilityLabel = "label.buy";
                i.accessibilityHint = "hint.buy";
            },
            content},
        {"an image speaks its provider's text", ViewType::image,
            [](AccessibilityInfo& i) { i.accessibilityLabel = "label.buy"; }, content.accessibilityLabel("Red phone"),
            imageText("Red phone")},
        {"an image without provider text says nothing", ViewType::image,
            [](AccessibilityInfo& i) { i.accessibilityLabel = "label.buy"; }, content},
        {"sort priority 0 is not applied", ViewType::text,
            [](AccessibilityInfo& i) { i.accessibilitySortPriority = 0; }, content},
        {"sort priority -1", ViewType::text, [](AccessibilityInfo& i) { i.accessibilitySortPriority = -1; },
            content.accessibilitySortPriority(-1)},
        {"sort priority 2.5", ViewType::text, [](AccessibilityInfo& i) { i.accessibilitySortPriority = 2.5; },
            content.accessibilitySortPriority(2.5)},
        {"sort priority NaN", ViewType::text, [&](AccessibilityInfo& i) { i.accessibilitySortPriority = nan; },
            content.accessibilitySortPriority(nan)},
        {"children combined", ViewType::hstack,
            [](AccessibilityInfo& i) { i.accessibilityChildBehaviour = QVUIAccessibilityChildBehaviour::combine; },
            content.accessibilityElement(pui::AccessibilityChildBehavior::combine)},
        {"ignores inverted colours", ViewType::image,
            [](AccessibilityInfo& i) { i.accessibilityIgnoresInvertColors = true; },
            content.accessibilityIgnoresInvertColors(true)},
    };
    for (const Case& c : cases) {
        auto node = nodeWith(c.kind, c.fill);
        auto source = provider(c.content);
        QVModifiers members;
        members.push_back(std::make_unique<AccessibilityChildBehaviourModifier>(node, source));
        members.push_back(std::make_unique<AccessibilityLabelModifier>(settings, node, source));
        members.push_back(std::make_unique<AccessibilityHintModifier>(settings, node, source));
        members.push_back(std::make_unique<AccessibilityIgnoresInvertColorsModifier>(node, source));
        members.push_back(std::make_unique<AccessibilitySortPriorityModifier>(node, source));
        EXPECT_EQ(applyModifiers(content, members).description(), c.expected.description()) << c.name;
    }
}

TEST_F(AccessibilityModifiers, AVariationThatSetsOnlyAHintDecidesTheWholeDescriptionsFields)
{
    auto node = nodeWith(ViewType::hstack, [](AccessibilityInfo& i) {
        i.accessibilityLabel = "label.buy";
        i.accessibilityID = "hero.banner";
        i.accessibilityChildBehaviour = QVUIAccessibilityChildBehaviour::combine;
        i.accessibilitySortPriority = 3;
    });
    auto varied = nodeWith(ViewType::hstack, [](AccessibilityInfo& i) { i.accessibilityHint = "hint.buy"; });
    node->setVariations({ViewDataVariation("hinted", Condition::any(), varied)});
    auto source = provider();
    EXPECT_EQ(AccessibilityIdModifier(node, source).identifier(), std::nullopt);
    EXPECT_EQ(AccessibilityChildBehaviourModifier(node, source).childBehaviour(), std::nullopt);
    EXPECT_FALSE(AccessibilitySortPriorityModifier(node, source).isApplicable());
    EXPECT_EQ(AccessibilityLabelModifier(settings, node, source).label(), "Buy now");
    EXPECT_EQ(AccessibilityHintModifier(settings, node, source).hint(), "Adds it to the bag");
}

TEST_F(AccessibilityModifiers, VisibilityFollowsTheNodeItsStateOverrideAndTheDefaultsSwitch)
{
    struct Case {
        const char* name;
        ViewType kind;
        AccessibilityVisibility visibility;
        std::optional<bool> override; // isVisibleToAccessibility of the node's state
        bool underTag; // the state stored under a view tag instead of the node's key
        bool alwaysEnabled;
        std::optional<View> expected; // none: not applicable
    };
    using V = AccessibilityVisibility;
    const View hidden = content.accessibilityHidden(true);
    const View shown = content.accessibilityHidden(false);
    const std::vector<Case> cases{
        {"inherited", ViewType::text, V::inherited, std::nullopt, false, false, std::nullopt},
        {"enabled", ViewType::text, V::enabled, std::nullopt, false, false, shown},
        {"disabled text is only hidden", ViewType::text, V::disabled, std::nullopt, false, false, hidden},
        {"disabled image also turns accessibility off inside", ViewType::image, V::disabled, std::nullopt, false, false,
            hidden.environment<pui::AccessibilityEnabledKey>(false)},
        {"override true exposes a disabled node", ViewType::text, V::disabled, true, false, false, shown},
        {"override false hides an inherited node", ViewType::text, V::inherited, false, false, false, hidden},
        {"override under a view tag", ViewType::text, V::inherited, false, true, false, hidden},
        {"the switch exposes an inherited node", ViewType::text, V::inherited, std::nullopt, false, true, shown},
        {"the switch exposes a disabled image", ViewType::image, V::disabled, false, false, true, shown},
    };
    for (const Case& c : cases) {
        setAlwaysEnabled(c.alwaysEnabled);
        auto page = CompositeSettings::make();
        auto node = std::make_shared<ViewData>(c.kind);
        node->setAccessibilityVisibility(c.visibility);
        if (c.override) {
            auto state = std::make_shared<StateProperty>();
            state->data.isVisibleToAccessibility = c.override;
            node->setViewTags({"banner"});
            page->stateProperties[c.underTag ? "banner" : node->statePropertyKey()] = state;
        }
        const AccessibilityVisibilityModifier visibility(page, node, provider());
        EXPECT_EQ(visibility.isApplicable(), c.expected.has_value()) << c.name;
        EXPECT_EQ(applied(visibility).description(), c.expected.value_or(content).description()) << c.name;
    }
}

TEST_F(AccessibilityModifiers, AHiddenImagesSubtreeReadsAccessibilityOff)
{
    auto image = std::make_shared<ViewData>(ViewType::image);
    image->setAccessibilityVisibility(AccessibilityVisibility::disabled);
    auto inside
        = modifierView("Reader", pui::Image::placeholder({10, 10}), [](pui::BodyContext& context, const View& v) {
              return pui::VStack({v, pui::Text(context.environment<pui::AccessibilityEnabledKey>() ? "on" : "off")});
          });
    const auto environment = pui::EnvironmentValues().with<pui::AccessibilityEnabledKey>(true);
    pui::ViewHost host(pui::VStack({accessibilityModifier(inside, settings, image, provider()), pui::Text("after")}),
        {200, 200}, environment);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_NE(host.description().find("\"off\""), std::string::npos) << host.description();
    EXPECT_EQ(host.accessibilityTree().description(), "window\n  label \"after\"\n");
}

TEST_F(AccessibilityModifiers, TheAccessibilityModifierChainsItsMembersFromTheContentOutwards)
{
    auto node = nodeWith(ViewType::text, [](AccessibilityInfo& i) {
        i.accessibilityLabel = "label.buy";
        i.accessibilityHint = "hint.buy";
        i.accessibilityTrait = QVUIAccessibilityTrait::header;
        i.accessibilitySortPriority = 2;
    });
    node->setDynamicTypeSizeRange(DynamicTypeSizeRange::fixed(DynamicTypeSize::large));
    pui::ViewHost host(accessibilityModifier(content, settings, node, provider()), {200, 100});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    // Outermost first.
    EXPECT_EQ(host.description(),
        "AccessibilityModifier\n"
        "  dynamicTypeSize(large)\n"
        "    accessibilitySortPriority(2)\n"
        "      accessibilityAddTraits(\"isHeader\")\n"
        "        accessibilityRemoveTraits(\"isStaticText\")\n"
        "          accessibilityHint(\"Adds it to the bag\")\n"
        "            accessibilityLabel(\"Buy now\")\n"
        "              Text(\"a\")\n");
    EXPECT_EQ(
        host.accessibilityTree().description(), "window\n  label \"Buy now\" hint \"Adds it to the bag\" [isHeader]\n");

    // A new label shows as soon as the node publishes it.
    AccessibilityInfo relabelled = node->accessibilityInfo();
    relabelled.accessibilityLabel = "label.empty";
    node->setAccessibilityInfo(relabelled);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(host.accessibilityTree().description(), "window\n  label hint \"Adds it to the bag\" [isHeader]\n");
}

TEST_F(AccessibilityModifiers, CustomNodesAndBlankNodes)
{
    auto custom = nodeWith(ViewType::custom, [](AccessibilityInfo& i) { i.accessibilityLabel = "label.buy"; });
    custom->setAxEscapeGestureHandler("somewhere");
    const AccessibilityModifier forCustom(settings, custom, provider());
    EXPECT_FALSE(forCustom.isApplicable());
    EXPECT_EQ(forCustom.body(content).description(), content.description());

    // A blank node gets nothing but what the defaults switch asks for.
    auto blank = std::make_shared<ViewData>(ViewType::text);
    for (bool alwaysEnabled : {false, true}) {
        setAlwaysEnabled(alwaysEnabled);
        pui::ViewHost host(accessibilityModifier(content, settings, blank, provider()), {100, 100});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.description().find("accessibilityHidden(false)") != std::string::npos, alwaysEnabled)
            << host.description();
        EXPECT_EQ(host.description().find("accessibilityAction"), std::string::npos) << host.description();
        EXPECT_EQ(host.accessibilityTree().description(), "window\n  label \"a\"\n");
    }
}

TEST_F(AccessibilityModifiers, ANodeWhoseDescriptionAddsNothingGetsNoViewForItUntilItHasOne)
{
    // Alone: the content as it is, no component around it.
    auto blank = std::make_shared<ViewData>(ViewType::text);
    pui::ViewHost alone(accessibilityModifier(content, settings, blank, provider()), {100, 100});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(alone));
    EXPECT_EQ(alone.description(), "Text(\"a\")\n");

    // In the common behaviour, which evaluates again when the node changes: a label given later
    // shows with the member that applies it.
    auto node = std::make_shared<ViewData>(ViewType::text);
    pui::ViewHost host(applyCommonViewBehaviour(content, node, provider(), settings), {200, 100});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(host.description().find("AccessibilityModifier"), std::string::npos) << host.description();
    EXPECT_EQ(host.accessibilityTree().description(), "window\n  label \"a\"\n");

    AccessibilityInfo labelled;
    labelled.accessibilityLabel = "label.buy";
    node->setAccessibilityInfo(labelled);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_NE(host.description().find("AccessibilityModifier"), std::string::npos) << host.description();
    EXPECT_EQ(host.accessibilityTree().description(), "window\n  label \"Buy now\"\n");
}

TEST_F(AccessibilityModifiers, TheEscapeGestureSendsTheHandlerResolvedWhenItComes)
{
    auto target = std::make_shared<ViewData>(ViewType::button);
    auto other = std::make_shared<ViewData>(ViewType::button);
    auto node = std::make_shared<ViewData>(ViewType::text);
    node->setAxEscapeGestureHandler(other->statePropertyKey());
    std::vector<std::string> sent;
    int targetTaps = 0;
    auto subscription = settings->axEscapeGesturePublisher.sink([&](const std::string& key) {
        sent.push_back(key);
        targetTaps += key == target->statePropertyKey() ? 1 : 0;
    });
    pui::ViewHost host(accessibilityModifier(content, settings, node, provider()), {100, 100});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    const auto tree = host.accessibilityTree();
    EXPECT_EQ(tree.description(), "window\n  label \"a\" actions(escape)\n");

    // A variation changes the handler after the tree was read: the gesture sends the new one.
    auto varied = std::make_shared<ViewData>(ViewType::text);
    varied->setAxEscapeGestureHandler(target->statePropertyKey());
    node->setVariations({ViewDataVariation("redirect", Condition::any(), varied)});
    ASSERT_TRUE(tree.find("a")->perform(pui::AccessibilityActionKind::escape));
    EXPECT_EQ(sent, std::vector<std::string>{target->statePropertyKey()});
    EXPECT_EQ(targetTaps, 1);
}
