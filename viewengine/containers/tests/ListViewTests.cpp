// Lists, sections, forms and disclosure groups built from nodes, shown through the factory on the
// real runtime: rows and parts recorded as the factory builds them, frames, pixels, taps and the
// accessibility tree.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/DisclosureGroupView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/AccessibilityInfo.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/DisclosureGroupConfiguration.h"

using namespace vitrane::ui;
namespace pui = platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;

namespace {

using Node = std::shared_ptr<ViewData>;

ColorInfo hex(const std::string& value)
{
    return ColorInfo("", 0, 0, 0, 1, value, ColorSelection::hex);
}

// A vertical stack of the given children, with an id and a size when given.
Node stack(std::vector<Node> children = {}, const std::string& id = {}, double width = -1, double height = -1)
{
    auto node = std::make_shared<ViewData>(ViewType::vstack);
    node->setViews(std::move(children));
    node->setViewId(id);
    node->setWidth(width);
    node->setHeight(height);
    return node;
}

// A colour node of a fixed size.
Node box(const std::string& id, const std::string& colour = "FF0000", double width = 40, double height = 20)
{
    auto node = std::make_shared<ViewData>(ViewType::color);
    node->setViewId(id);
    node->setWidth(width);
    node->setHeight(height);
    node->setColor(hex(colour));
    return node;
}

Node container(ViewType kind, std::vector<Node> children)
{
    auto node = std::make_shared<ViewData>(kind);
    node->setViews(std::move(children));
    return node;
}

// Standard builders whose vertical stacks record the node, provider and geometry they are built
// with, then show themselves as usual.
struct StackRecorder {
    struct Seen {
        const ViewData* node;
        const ContentProvider* provider;
        std::optional<pui::GeometryProxy> geometry;
    };
    StackRecorder()
    {
        const auto standard = ViewBuilders::standard();
        builders->set(FactoryView::colorView, [seen = seen, standard](const ViewArguments& arguments) {
            seen->push_back({arguments.data.get(), arguments.contentProvider.get(), arguments.geometry});
            return standard->build(arguments);
        });
    }
    const Seen* find(const Node& node) const
    {
        for (const auto& each : *seen) {
            if (each.node == node.get())
                return &each;
        }
        return nullptr;
    }
    std::shared_ptr<ViewBuilders> builders = std::make_shared<ViewBuilders>(*ViewBuilders::standard());
    std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();
};

struct Shown {
    Shown(Node root, pui::Size size = {200, 200}, std::optional<pui::GeometryProxy> geometry = std::nullopt,
        testsupport::FixedContent content = {})
        : provider(testsupport::FixedContentProvider::make(std::move(content)))
        , node(std::move(root))
        , host(viewFactory(node, provider, geometry), size,
              pui::EnvironmentValues().with<CompositeSettingsKey>(settings).with<ViewBuildersKey>(recorder.builders))
    {
        pumpUntilIdle(host);
    }
    std::optional<pui::Rect> frame(const std::string& id) const { return host.frame(pui::ViewId(id)); }
    pui::Color pixel(double x, double y) const { return host.render().pixel(static_cast<int>(x), static_cast<int>(y)); }
    bool tap(const std::string& id)
    {
        const auto found = frame(id);
        return found && testsupport::ui::tapAt(host, testsupport::ui::centerOf(*found)) && pumpUntilIdle(host);
    }

    StackRecorder recorder;
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    Node node;
    pui::ViewHost host;
};

const pui::GeometryProxy someGeometry{{300, 400}, {0, 0, 300, 400}, {300, 400}};
const pui::Color red{1, 0, 0, 1};
const pui::Color blue{0, 0, 1, 1};

} // namespace

TEST(ListView, RowsInOrderWithTheListsProviderAndNoGeometry)
{
    auto list = container(ViewType::list, {box("a"), box("b"), box("c")});
    Shown shown(list, {200, 300}, someGeometry);
    double bottom = 0;
    for (const auto& child : list->views()) {
        const auto* seen = shown.recorder.find(child);
        ASSERT_TRUE(seen) << child->viewId();
        EXPECT_EQ(seen->provider, shown.provider.get()) << "the list's provider, unchanged";
        EXPECT_FALSE(seen->geometry);
        const auto frame = shown.frame(child->viewId());
        ASSERT_TRUE(frame);
        EXPECT_GE(frame->minY(), bottom);
        bottom = frame->maxY();
    }
    EXPECT_NE(shown.host.description().find("List(rows: 3)"), std::string::npos);
    // The list takes all the space offered: its default row colour reaches the bottom.
    EXPECT_TRUE(sameColor(shown.pixel(100, 295), pui::Color::white()));
}

TEST(ListView, EveryRowTakesTheResolvedColourAsBackground)
{
    auto list = container(ViewType::list, {box("a", "00FF00"), box("b", "00FF00")});
    Shown plain(list);
    EXPECT_TRUE(sameColor(plain.pixel(190, plain.frame("b")->midY()), pui::Color::white()));

    list->setColor(hex("FF0000"));
    pumpUntilIdle(plain.host);
    for (const char* row : {"a", "b"})
        EXPECT_TRUE(sameColor(plain.pixel(190, plain.frame(row)->midY()), red)) << row;

    // A holding variation with another colour changes every row.
    auto varied = std::make_shared<ViewData>(ViewType::list);
    varied->setColor(hex("0000FF"));
    list->setVariations({ViewDataVariation("v", ConditionExpression(Condition::any()), varied)});
    pumpUntilIdle(plain.host);
    for (const char* row : {"a", "b"})
        EXPECT_TRUE(sameColor(plain.pixel(190, plain.frame(row)->midY()), blue)) << row;
}

TEST(SectionView, ShowsFirstHeaderFooterAndContentWithTheSectionsGeometry)
{
    auto section = std::make_shared<ViewData>(ViewType::section);
    section->setHeaderViews({box("header")});
    section->setFooterViews({box("footer"), box("second footer")});
    section->setSectionContents({box("content")});
    section->setColor(hex("0000FF"));
    Shown shown(section, {200, 200}, someGeometry);
    for (const char* id : {"header", "footer", "content"}) {
        ASSERT_TRUE(shown.frame(id)) << id;
        const auto* seen = shown.recorder.find(id == std::string("header")
                ? section->headerViews()[0]
                : (id == std::string("footer") ? section->footerViews()[0] : section->sectionContents()[0]));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->geometry, someGeometry) << id;
        EXPECT_EQ(seen->provider, shown.provider.get());
    }
    EXPECT_FALSE(shown.frame("second footer"));
    EXPECT_NE(shown.host.description().find("background"), std::string::npos);

    // Empty lists: three blank nodes, shown as nothing.
    Shown empty(std::make_shared<ViewData>(ViewType::section));
    const auto description = empty.host.description();
    std::size_t factories = 0;
    for (auto at = description.find("ViewFactory"); at != std::string::npos;
         at = description.find("ViewFactory", at + 1))
        ++factories;
    EXPECT_EQ(factories, 4u) << "the section's own and three blank parts\n" << description;
}

TEST(FormView, ChildrenInOrderInOneFormOnItsBackground)
{
    auto section = std::make_shared<ViewData>(ViewType::section);
    section->setHeaderViews({box("section header")});
    auto form = container(ViewType::form, {box("a"), box("b"), section});
    Shown shown(form, {200, 300});
    EXPECT_LT(shown.frame("a")->minY(), shown.frame("b")->minY());
    EXPECT_LT(shown.frame("b")->minY(), shown.frame("section header")->minY()) << "a section is a child like any other";
    EXPECT_NE(shown.host.description().find("Form(rows: 3)"), std::string::npos);
    // Without a colour: the grouped background.
    EXPECT_TRUE(sameColor(shown.pixel(4, 295), pui::Color::secondarySystemBackground()));

    auto empty = container(ViewType::form, {});
    empty->setColor(hex("FF0000"));
    Shown coloured(empty);
    EXPECT_NE(coloured.host.description().find("Form(rows: 0)"), std::string::npos);
    EXPECT_TRUE(sameColor(coloured.pixel(100, 100), red));
}

// Disclosure groups.

namespace {

std::string turned(double degrees)
{
    return "rotationEffect(degrees: " + std::to_string(static_cast<int>(degrees));
}

// A disclosure group with one-box titles, an accessory box and a content box.
Node disclosureGroup()
{
    auto node = std::make_shared<ViewData>(ViewType::disclosureGroup);
    node->setViews({stack({box("open title", "00FF00")}), stack({box("closed title", "00FF00")}),
        box("accessory", "0000FF", 20, 20), stack({box("content")})});
    return node;
}

UserEvent event(UserEventTrigger trigger, const std::string& name)
{
    UserEvent made;
    made.eventTrigger = trigger;
    made.setEventName(name);
    return made;
}

struct Tracker final : EventTracker {
    Tracker()
    {
        AnalyticsStub::shared().setTracker(self = std::shared_ptr<Tracker>(this, [](Tracker*) {}));
    }
    ~Tracker() override { AnalyticsStub::shared().setTracker(nullptr); }
    void track(const Event& event) override { names.emplace_back(event.eventName()); }
    std::shared_ptr<Tracker> self;
    std::vector<std::string> names;
};

DisclosureGroupConfiguration customLook(DisclosureGroupLabelPosition label = DisclosureGroupLabelPosition::trailing,
    DisclosureGroupExpansionLayout layout = DisclosureGroupExpansionLayout::bottom, double angle = 90)
{
    DisclosureGroupConfiguration configuration;
    configuration.style = DisclosureGroupViewStyle::custom;
    configuration.labelPosition = label;
    configuration.expansionLayout = layout;
    configuration.accessoryViewRotationAngle = angle;
    return configuration;
}

} // namespace

TEST(DisclosureGroupView, ChildrenAndTitleByState)
{
    const auto made = std::make_shared<ViewData>(ViewType::disclosureGroup);
    ASSERT_EQ(made->views().size(), 4u);
    const char* names[] = {"Expanded Title", "Collapsed Title", "Accessory", "Content"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(made->views()[i]->name(), names[i]);
        EXPECT_EQ(made->views()[i]->viewType(), ViewType::vstack);
        EXPECT_TRUE(made->views()[i]->isAutoGenerated());
    }
    using C = DisclosureGroupViewDataConfigurator;
    EXPECT_EQ(C::subView(3), C::DisclousreGroupSubView::contentView);
    EXPECT_FALSE(C::subView(4));

    // The title table: each title stands in for the other when it has no children.
    struct Case {
        bool expandedHasChildren, collapsedHasChildren, open;
        int shown;
    };
    for (const Case c : {Case{true, true, true, 0}, Case{true, true, false, 1}, Case{true, false, false, 0},
             Case{false, true, true, 1}, Case{false, false, false, 0}, Case{false, false, true, 1}}) {
        auto node = std::make_shared<ViewData>(ViewType::disclosureGroup);
        node->setViews({stack(c.expandedHasChildren ? std::vector<Node>{box("x")} : std::vector<Node>{}),
            stack(c.collapsedHasChildren ? std::vector<Node>{box("y")} : std::vector<Node>{})});
        EXPECT_EQ(DisclosureGroupView::titleNode(*node, c.open), node->views()[c.shown])
            << c.expandedHasChildren << c.collapsedHasChildren << c.open;
    }

    // Two children: the accessory and the content are blank nodes.
    auto two = std::make_shared<ViewData>(ViewType::disclosureGroup);
    two->setViews({stack({box("t")}), stack()});
    const auto blank = C::SubViewProvider().view(C::DisclousreGroupSubView::accessoryView, *two);
    EXPECT_TRUE(blank->views().empty());
    Shown shown(two);
    EXPECT_TRUE(shown.frame("t"));
}

TEST(DisclosureGroupView, TapOnTheTitleTogglesWithTheNodesAnimation)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Case {
        AnimationInfo::AnimationType curve;
        bool shownAtOnce;
    };
    for (const Case c :
        {Case{AnimationInfo::AnimationType::none, true}, Case{AnimationInfo::AnimationType::linear, false}}) {
        auto node = disclosureGroup();
        AnimationInfo animation;
        animation.animationType = c.curve;
        animation.duration = 1;
        node->setExpansionAnimationInfo(animation);
        Shown shown(node, {200, 200});
        EXPECT_FALSE(shown.frame("content"));
        ASSERT_TRUE(shown.tap("closed title"));
        const auto content = shown.frame("content");
        ASSERT_TRUE(content) << "open after one tap";
        EXPECT_EQ(sameColor(shown.pixel(content->midX(), content->midY()), red), c.shownAtOnce) << c.shownAtOnce;
        testsupport::ui::advanceClock(shown.host, 2s);
        EXPECT_TRUE(sameColor(shown.pixel(content->midX(), content->midY()), red));
        EXPECT_TRUE(shown.frame("open title"));
        ASSERT_TRUE(shown.tap("open title"));
        testsupport::ui::advanceClock(shown.host, 2s);
        EXPECT_FALSE(shown.frame("content"));
    }
}

TEST(DisclosureGroupView, DefaultLookIsTintedCustomLookIsNot)
{
    auto node = disclosureGroup();
    Shown plain(node);
    EXPECT_NE(plain.host.description().find(pui::Color::accentColor().description()), std::string::npos);
    node->setTintColor(hex("FF8000"));
    pumpUntilIdle(plain.host);
    EXPECT_EQ(plain.host.description().find(pui::Color::accentColor().description()), std::string::npos);

    auto custom = disclosureGroup();
    custom->setDisclosureGroupConfiguration(customLook());
    Shown styled(custom);
    const auto description = styled.host.description();
    EXPECT_EQ(description.find("tint"), std::string::npos);
    EXPECT_NE(description.find("CustomDisclosureGroupStyle"), std::string::npos);
}

TEST(DisclosureGroupView, ReportsTheFirstEventOfEachChangeWhateverItsCause)
{
    Tracker tracker;
    auto node = disclosureGroup();
    node->setUserEvents({event(UserEventTrigger::expanded, "Open 1"), event(UserEventTrigger::expanded, "Open 2"),
        event(UserEventTrigger::collapsed, "Close")});
    Shown shown(node);
    EXPECT_TRUE(tracker.names.empty());
    ASSERT_TRUE(shown.tap("closed title"));
    ASSERT_TRUE(shown.tap("open title"));
    EXPECT_EQ(tracker.names, (std::vector<std::string>{"Open 1", "Close"}));

    // A state-change action opens it through the page's requests.
    Action open;
    open.action = Action::ActionType::changeState;
    open.key = node->statePropertyKey();
    open.changeStateActionInfo.stateChangeType = StateChangeActionInfo::StateChangeType::turnOn;
    shown.settings->changeStatePublisher.send({node->statePropertyKey(), open});
    testsupport::drainMainLoop();
    pumpUntilIdle(shown.host);
    EXPECT_TRUE(shown.frame("content"));
    EXPECT_EQ(tracker.names.back(), "Open 1");

    // A change of the node keeps the state; a new view starts closed.
    node->setName("renamed");
    pumpUntilIdle(shown.host);
    EXPECT_TRUE(shown.frame("content"));
    shown.host.setRoot(pui::EmptyView());
    pumpUntilIdle(shown.host);
    shown.host.setRoot(viewFactory(node, shown.provider));
    pumpUntilIdle(shown.host);
    EXPECT_FALSE(shown.frame("content"));
}

TEST(DisclosureGroupView, CustomLookTurnsTheAccessoryAndPlacesTheParts)
{
    // Turned while open only, by the angle.
    for (const double angle : {90.0, -90.0}) {
        auto node = disclosureGroup();
        node->setDisclosureGroupConfiguration(
            customLook(DisclosureGroupLabelPosition::trailing, DisclosureGroupExpansionLayout::bottom, angle));
        Shown shown(node);
        EXPECT_EQ(shown.host.description().find(turned(angle)), std::string::npos);
        ASSERT_TRUE(shown.tap("closed title"));
        EXPECT_NE(shown.host.description().find(turned(angle)), std::string::npos) << shown.host.description();
    }

    // Layout top: closed only the header, open the content above it.
    auto top = disclosureGroup();
    top->setDisclosureGroupConfiguration(
        customLook(DisclosureGroupLabelPosition::trailing, DisclosureGroupExpansionLayout::top));
    Shown topShown(top);
    EXPECT_FALSE(topShown.frame("content"));
    ASSERT_TRUE(topShown.tap("closed title"));
    ASSERT_TRUE(topShown.frame("content"));
    EXPECT_LE(topShown.frame("content")->maxY(), topShown.frame("open title")->minY());

    // Label positions.
    auto leading = disclosureGroup();
    leading->setDisclosureGroupConfiguration(customLook(DisclosureGroupLabelPosition::leading));
    Shown leadingShown(leading);
    EXPECT_LT(leadingShown.frame("accessory")->maxX(), leadingShown.frame("closed title")->minX());
    auto bottom = disclosureGroup();
    bottom->setDisclosureGroupConfiguration(customLook(DisclosureGroupLabelPosition::bottom));
    Shown bottomShown(bottom);
    EXPECT_LT(bottomShown.frame("closed title")->maxY(), bottomShown.frame("accessory")->minY());
}

TEST(DisclosureGroupView, CustomHeaderTogglesOnceAnywhereAndIsNoButton)
{
    auto node = disclosureGroup();
    node->setDisclosureGroupConfiguration(customLook());
    Shown shown(node);
    const auto title = *shown.frame("closed title");
    const auto accessory = *shown.frame("accessory");
    ASSERT_LT(title.maxX() + 2, accessory.minX());
    ASSERT_TRUE(testsupport::ui::tapAt(shown.host, {(title.maxX() + accessory.minX()) / 2, title.midY()}));
    pumpUntilIdle(shown.host);
    EXPECT_TRUE(shown.frame("content")) << "a tap in the gap toggles";
    ASSERT_TRUE(shown.tap("open title"));
    EXPECT_FALSE(shown.frame("content")) << "a tap on the title toggles once";

    const auto tree = shown.host.accessibilityTree();
    const std::string description = tree.description();
    EXPECT_EQ(description.find("isButton]"), description.rfind("isButton]")) << description;
}

TEST(DisclosureGroupView, ScreenReaderTextsFollowTheState)
{
    struct Case {
        std::optional<std::string> label, hint, altLabel, altHint;
        bool open;
        std::string expectedLabel, expectedHint;
    };
    const Case cases[] = {
        {"Closed", std::nullopt, std::nullopt, "Alt hint", false, "Closed", ""},
        {"Closed", "Hint", std::nullopt, "Alt hint", true, "", "Alt hint"},
        {std::nullopt, std::nullopt, "Open", std::nullopt, true, "Open", ""},
    };
    for (const auto& c : cases) {
        auto node = disclosureGroup();
        AccessibilityInfo info;
        info.accessibilityLabel = c.label;
        info.accessibilityHint = c.hint;
        node->setAccessibilityInfo(info);
        AccessibilityInfo alternate;
        alternate.accessibilityLabel = c.altLabel;
        alternate.accessibilityHint = c.altHint;
        node->setAltStateAccessibilityInfo(alternate);
        testsupport::FixedContent texts;
        for (const auto& text : {c.label, c.hint, c.altLabel, c.altHint}) {
            if (text)
                texts.texts[*text] = *text + " text";
        }
        Shown shown(node, {200, 200}, std::nullopt, texts);
        if (c.open) {
            ASSERT_TRUE(shown.tap("closed title"));
        }
        const auto tree = shown.host.accessibilityTree();
        const std::string description = tree.description();
        if (!c.expectedLabel.empty()) {
            EXPECT_NE(description.find(c.expectedLabel + " text"), std::string::npos) << description;
        }
        if (!c.expectedHint.empty()) {
            EXPECT_NE(description.find(c.expectedHint + " text"), std::string::npos) << description;
        }
        for (const auto& absent : {c.label, c.hint, c.altLabel, c.altHint}) {
            if (absent && *absent != c.expectedLabel && *absent != c.expectedHint) {
                EXPECT_EQ(description.find(*absent), std::string::npos) << *absent << "\n" << description;
            }
        }
    }
}
