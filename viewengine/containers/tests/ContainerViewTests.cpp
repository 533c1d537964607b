#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/StackViews.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
namespace pui = platform::ui;
using testsupport::ui::sameColor;

namespace {

// Pieces of page JSON.
std::string colorJson(const std::string& hex)
{
    return R"({"colorSelection": "Hexadecimal", "hexValue": ")" + hex + R"("})";
}

// A box: an empty vertical stack of a fixed size, filled with a colour when one is given.
std::string box(const std::string& id, double width, double height, const std::string& hex = {})
{
    std::string json = R"({"viewType": "vstack", "viewId": ")" + id + R"(", "width": )" + std::to_string(width)
        + R"(, "height": )" + std::to_string(height);
    if (!hex.empty())
        json += R"(, "color": )" + colorJson(hex);
    return json + "}";
}

std::string node(const std::string& kind, const std::string& properties, const std::vector<std::string>& children = {})
{
    return testsupport::nodeJson(kind, properties, children);
}
const auto variation = testsupport::variationJson;
const auto decode = testsupport::decodedNode;

// A page shown through its root's CompositeView under the page's store.
struct Page {
    explicit Page(const std::string& json, pui::Size size = {200, 200}, pui::EnvironmentValues environment = {},
        testsupport::FixedContent content = {})
        : root(decode(json))
        , provider(testsupport::FixedContentProvider::make(std::move(content)))
        , host(compositeView(root, provider), size, environment.with<CompositeSettingsKey>(settings))
    {
        host.update();
    }

    pui::Rect frame(const std::string& id) const
    {
        const auto found = host.frame(pui::ViewId(id));
        EXPECT_TRUE(found) << id << "\n" << host.description();
        return found.value_or(pui::Rect{});
    }
    pui::Color pixel(int x, int y) const { return host.render().pixel(x, y); }

    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<ViewData> root;
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    pui::ViewHost host;
};

pui::EnvironmentValues sized(pui::ContentSizeCategory category)
{
    return pui::EnvironmentValues().with<pui::SizeCategoryKey>(category);
}

// Standard builders whose text views record what they see, with a serial number their state takes
// when first shown (a view that keeps its identity keeps its number).
struct TextRecorder {
    struct Seen {
        const ViewData* node = nullptr;
        std::optional<pui::GeometryProxy> geometry;
        std::shared_ptr<CompositeSettings> settings;
        int serial = 0;
    };

    TextRecorder()
    {
        builders->set(FactoryView::textContentView, [seen = seen, serials = serials](const ViewArguments& arguments) {
            return testsupport::ui::bodyView([arguments, seen, serials](pui::BodyContext& context) {
                auto serial = context.state<int>(0);
                if (*serial == 0)
                    serial.set(++*serials);
                seen->push_back({arguments.data.get(), arguments.geometry, context.environment<CompositeSettingsKey>(),
                    *serial ? *serial : *serials});
                return pui::View(pui::Text("text"));
            });
        });
    }
    pui::EnvironmentValues environment(std::shared_ptr<CompositeSettings> settings) const
    {
        return pui::EnvironmentValues().with<ViewBuildersKey>(builders).with<CompositeSettingsKey>(std::move(settings));
    }
    // The serial of the node's view when it was last evaluated.
    int serialOf(const std::shared_ptr<ViewData>& node) const
    {
        for (auto each = seen->rbegin(); each != seen->rend(); ++each) {
            if (each->node == node.get())
                return each->serial;
        }
        return 0;
    }

    std::shared_ptr<ViewBuilders> builders = std::make_shared<ViewBuilders>(*ViewBuilders::standard());
    std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();
    std::shared_ptr<int> serials = std::make_shared<int>(0);
};

const pui::Color red{1, 0, 0, 1};
const pui::Color white{1, 1, 1, 1};

} // namespace

TEST(CompositeView, SetsThePageStoreForEveryViewBelowAndTakesNoGeometry)
{
    TextRecorder recorder;
    auto text = decode(R"({"viewType": "text"})");
    auto provider = testsupport::FixedContentProvider::make();
    auto settings = CompositeSettings::make();
    // Two views of one node inside a container that has a geometry of its own.
    pui::ViewHost host(pui::GeometryReader([&](const pui::GeometryProxy&) {
        return pui::View(pui::VStack({compositeView(text, provider), compositeView(text, provider)}));
    }),
        {200, 100}, recorder.environment(settings));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    auto& seen = *recorder.seen;
    ASSERT_GE(seen.size(), 2u);
    for (const auto& each : seen) {
        EXPECT_FALSE(each.geometry);
        EXPECT_EQ(each.settings, settings);
    }
    EXPECT_NE(seen.front().serial, seen.back().serial) << "two independent subtrees";

    seen.clear();
    text->setContent("changed");
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_GE(seen.size(), 2u) << "a node change evaluates its views again";
}

TEST(StackViews, VerticalChildrenKeepTheirViewsByNodeOthersByPosition)
{
    for (const char* kind : {"vstack", "hstack", "zstack", "viewThatFits"}) {
        TextRecorder recorder;
        auto stack = decode(node(kind, "", {R"({"viewType": "text"})", R"({"viewType": "text"})"}));
        const auto first = stack->views()[0];
        const auto second = stack->views()[1];
        pui::ViewHost host(compositeView(stack, testsupport::FixedContentProvider::make()), {200, 100},
            recorder.environment(CompositeSettings::make()));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        const int firstSerial = recorder.serialOf(first);
        stack->setViews({second, first});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        const bool byNode = std::string(kind) == "vstack";
        EXPECT_EQ(recorder.serialOf(byNode ? first : second), firstSerial) << kind;
    }
}

TEST(CompositeView, WithoutPageStoreLogsAndShowsNothing)
{
    testsupport::LogSinkCapture log;
    auto stack = decode(node("vstack", "", {box("a", 50, 50, "FF0000")}));
    pui::ViewHost host(compositeView(stack, testsupport::FixedContentProvider::make()), {100, 100});
    host.update();
    EXPECT_FALSE(host.frame(pui::ViewId("a")));
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries().front().type, LogType::error);
    EXPECT_NE(log.messages().front().find("vstack"), std::string::npos);
}

TEST(StackViews, AlignmentFollowsNamesVariationsAndTextSize)
{
    using C = pui::ContentSizeCategory;
    struct Case {
        const char* name;
        std::string properties;
        C size;
        double expectedX; // of a 50-wide child under a 200-wide stack
    };
    const std::string threshold = R"("containerAlignmentForSizeCategoryLargerThan": 7, )";
    const Case cases[] = {
        {"threshold, above",
            threshold + R"("horizontalAlignment": "trailing", "accessibilityContainerAlignment": "leading")",
            C::accessibilityLarge, 0},
        {"threshold, at it",
            threshold + R"("horizontalAlignment": "trailing", "accessibilityContainerAlignment": "leading")",
            C::accessibilityMedium, 150},
        {"no threshold", R"("horizontalAlignment": "trailing", "accessibilityContainerAlignment": "leading")",
            C::accessibilityExtraExtraExtraLarge, 150},
        {"centre variation keeps leading",
            R"("horizontalAlignment": "leading", "variations": [)"
                + variation(true, R"({"viewType": "vstack", "horizontalAlignment": "center"})") + "]",
            C::large, 0},
        {"trailing variation",
            R"("horizontalAlignment": "leading", "variations": [)"
                + variation(true, R"({"viewType": "vstack", "horizontalAlignment": "trailing"})") + "]",
            C::large, 150},
        {"unknown name", R"("horizontalAlignment": "sideways")", C::large, 75},
    };
    for (const auto& c : cases) {
        Page page(node("vstack", c.properties + R"(, "width": 200)", {box("a", 50, 10), box("wide", 200, 10)}),
            {200, 100}, sized(c.size));
        EXPECT_DOUBLE_EQ(page.frame("a").minX(), c.expectedX) << c.name;
    }
}

TEST(StackViews, HorizontalStackAlignsOnBaselineOrCentre)
{
    const std::pair<const char*, const char*> cases[] = {{"firstTextBaseline", "HStack(alignment: firstTextBaseline"},
        {"bottom", "HStack(alignment: bottom"}, {"sideways", "HStack(alignment: center"}};
    for (const auto& [name, expected] : cases) {
        Page page(node("hstack", R"("verticalAlignment": ")" + std::string(name) + R"(")", {box("a", 20, 60)}));
        EXPECT_NE(page.host.description().find(expected), std::string::npos) << name;
    }
}

TEST(StackViews, SpacingZeroPutsChildrenEdgeToEdge)
{
    Page vertical(node("vstack", R"("spacing": 0)", {box("a", 40, 30), box("b", 40, 30)}));
    EXPECT_DOUBLE_EQ(vertical.frame("a").maxY(), vertical.frame("b").minY());
    Page horizontal(node("hstack", R"("spacing": 0)", {box("a", 40, 30), box("b", 40, 30)}));
    EXPECT_DOUBLE_EQ(horizontal.frame("a").maxX(), horizontal.frame("b").minX());
    Page spaced(node("hstack", "", {box("a", 40, 30), box("b", 40, 30)}));
    EXPECT_DOUBLE_EQ(spaced.frame("a").maxX() + 8, spaced.frame("b").minX()) << "spacing 8 by default";
}

TEST(StackViews, ChildCascadeAndPinning)
{
    auto provider = testsupport::FixedContentProvider::make();
    auto controller = CascadeAnimationController::make(0.1);
    const std::string cascade = R"("cascadeAnimationInfo": {"isEnabled": true, "startingYOffset": 30})";
    auto one = decode(node("vstack", cascade, {box("a", 10, 10)}));
    auto two = decode(node("hstack", cascade, {box("a", 10, 10), box("b", 10, 10)}));
    const auto single = childCascade(*one, *provider, controller);
    EXPECT_TRUE(single.animatePastTopThreshold());
    EXPECT_TRUE(single.cascadeAnimationInfo().isEnabled);
    EXPECT_EQ(single.controller(), controller);
    EXPECT_FALSE(childCascade(*two, *provider, controller).animatePastTopThreshold());

    // Line stacks wrap their children in the cascade, depth stacks do not.
    for (const char* kind : {"vstack", "hstack", "zstack"}) {
        Page page(node(kind, cascade, {box("a", 10, 10)}));
        const bool wrapped = page.host.description().find("CascadeAnimationModifier") != std::string::npos;
        EXPECT_EQ(wrapped, std::string(kind) != "zstack") << kind;
    }

    // Only a lazy stack pins its section views.
    for (const bool lazy : {false, true}) {
        Page page(node("vstack",
            std::string(R"("pinLazyStackHeaders": true, "pinLazyStackFooters": true, "isLazyStack": )")
                + (lazy ? "true" : "false"),
            {box("a", 10, 10)}));
        const auto description = page.host.description();
        EXPECT_EQ(description.find("LazyVStack") != std::string::npos, lazy) << description;
        EXPECT_EQ(description.find("pinned") != std::string::npos, lazy) << description;
    }
}

TEST(StackViews, VerticalStackSendsFirstAppearedEventOnEachAppearance)
{
    struct Tracker final : EventTracker {
        void track(const Event& event) override { names.emplace_back(event.eventName()); }
        std::vector<std::string> names;
    };
    auto tracker = std::make_shared<Tracker>();
    AnalyticsStub::shared().setTracker(tracker);
    auto events = R"("userEvents": [{"eventTrigger": "tapped", "eventName": "T"},
        {"eventTrigger": "appeared", "eventName": "A"}, {"eventTrigger": "appeared", "eventName": "B"}])";
    auto stack = decode(node("vstack", events, {box("a", 10, 10)}));
    auto provider = testsupport::FixedContentProvider::make();
    auto settings = CompositeSettings::make();
    const auto environment = pui::EnvironmentValues().with<CompositeSettingsKey>(settings);
    pui::ViewHost host(compositeView(stack, provider), {100, 100}, environment);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(tracker->names, std::vector<std::string>{"A"});
    host.setRoot(pui::EmptyView());
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    host.setRoot(compositeView(stack, provider));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(tracker->names, (std::vector<std::string>{"A", "A"}));
    AnalyticsStub::shared().setTracker(nullptr);
}

TEST(StackViews, OnlyARootStackCollectsDisclaimers)
{
    for (const bool root : {false, true}) {
        auto stack = decode(node("vstack", "", {box("a", 10, 10)}));
        stack->isRootView = root;
        auto settings = CompositeSettings::make();
        pui::ViewHost host(compositeView(stack, testsupport::FixedContentProvider::make()), {100, 100},
            pui::EnvironmentValues().with<CompositeSettingsKey>(settings));
        host.update();
        EXPECT_EQ(CompositeSettings::legalDisclaimerManagers().count(stack->identifier()), root ? 1u : 0u);
        EXPECT_EQ(host.description().find("GeometryReader") != std::string::npos, root) << host.description();
    }
}

TEST(StackViews, RoundedBackgroundAndDepthAlignment)
{
    Page page(node("vstack", R"("cornerRadius": 20, "color": )" + colorJson("FF0000"), {box("content", 100, 100)}),
        {100, 100});
    EXPECT_TRUE(sameColor(page.pixel(1, 1), white)) << "outside the corner curve";
    EXPECT_TRUE(sameColor(page.pixel(9, 9), red)) << "just inside the curve";
    EXPECT_TRUE(sameColor(page.pixel(50, 1), red));

    Page depth(node("zstack", R"("alignment": "bottomTrailing")", {box("big", 100, 80), box("small", 20, 10)}));
    const auto big = depth.frame("big");
    const auto small = depth.frame("small");
    EXPECT_DOUBLE_EQ(small.maxX(), big.maxX());
    EXPECT_DOUBLE_EQ(small.maxY(), big.maxY());
}

TEST(ViewThatFitsView, ChoosesTheFirstChildThatFitsAlongItsAxes)
{
    struct Case {
        const char* name;
        std::string properties;
        std::vector<std::string> children;
        double width;
        const char* shown;
    };
    const std::vector<std::string> wideThenNarrow{box("wide", 300, 20), box("narrow", 100, 20)};
    const std::vector<std::string> tallThenSmall{box("tall", 100, 500), box("small", 50, 20)};
    const Case cases[] = {
        {"narrow space", "", wideThenNarrow, 200, "narrow"},
        {"wide space", "", wideThenNarrow, 400, "wide"},
        {"horizontal accepts too tall", R"("viewThatFitsAxis": {"horizontal": {}})", tallThenSmall, 200, "tall"},
        {"both refuses too tall", "", tallThenSmall, 200, "small"},
        {"single child", "", {box("wide", 300, 20)}, 100, "wide"},
        {"vertical variation",
            R"("variations": [)"
                + variation(true, R"({"viewType": "viewThatFits", "viewThatFitsAxis": {"vertical": {}}})") + "]",
            wideThenNarrow, 200, "wide"},
    };
    for (const auto& c : cases) {
        Page page(node("viewThatFits", c.properties, c.children), {c.width, 100});
        std::vector<pui::ViewId> shown;
        for (const auto& [id, frame] : page.host.frames())
            shown.push_back(id);
        EXPECT_EQ(shown, std::vector<pui::ViewId>{pui::ViewId(c.shown)}) << c.name;
    }
}

TEST(SpacerAndDivider, SpacerKeepsItsMinimumAndShowsItsColourWhileItsVariationHolds)
{
    Page row(node("hstack", R"("width": 100, "spacing": 0)",
        {box("a", 60, 10), R"({"viewType": "spacer", "minSpacerLength": 40})", box("b", 60, 10)}));
    EXPECT_GE(row.frame("b").minX() - row.frame("a").maxX(), 40 - 1e-9);

    for (const bool holds : {true, false}) {
        Page page(
            node("zstack", R"("width": 100, "height": 20)",
                {R"({"viewType": "spacer", "variations": [)"
                    + variation(holds, R"({"viewType": "spacer", "color": )" + colorJson("FF0000") + "}") + "]}"}),
            {100, 20});
        EXPECT_EQ(sameColor(page.pixel(50, 10), red), holds);
        EXPECT_TRUE(holds || sameColor(page.pixel(50, 10), white));
    }
}

TEST(SpacerAndDivider, DividerFallsBackToBlack)
{
    testsupport::FixedContent content;
    content.texts["empty"] = "";
    struct Case {
        const char* name;
        std::string color;
        const char* background;
    };
    const Case cases[] = {
        {"fresh", "", "Color(#000000)"},
        {"unknown name", R"(, "color": {"colorName": "noSuchColour"})", "Color(#000000)"},
        {"empty binding", R"(, "color": {"colorSelection": "Bind Color", "bindingIdentifier": "empty"})",
            "Color(#000000)"},
        {"red", ", \"color\": " + colorJson("FF0000"), "Color(#ff0000)"},
    };
    for (const auto& c : cases) {
        Page page(
            node("vstack", R"("width": 100)", {R"({"viewType": "divider")" + c.color + "}"}), {100, 20}, {}, content);
        const auto description = page.host.description();
        EXPECT_NE(description.find("Divider"), std::string::npos) << c.name;
        EXPECT_NE(description.find(std::string("background")), std::string::npos) << c.name;
        EXPECT_NE(description.find(c.background), std::string::npos) << c.name << "\n" << description;
    }
}
