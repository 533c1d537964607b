#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/controls/ButtonView.h"
#include "viewengine/controls/tests/ControlTesting.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using controls::Journal;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::tapAt;

namespace {

// A button labelled by a block named "label".
std::shared_ptr<ViewData> button()
{
    auto node = std::make_shared<ViewData>(ViewType::button);
    node->setButtonViews({controls::block("label")});
    return node;
}

template <typename T> struct Model : platform::ObservableObject {
    explicit Model(T initial)
        : value(this, std::move(initial))
    {
    }
    platform::Published<T> value;
};

bool tapLabel(ViewHost& host)
{
    pumpUntilIdle(host);
    const auto frame = host.frame("label");
    return frame && tapAt(host, centerOf(*frame));
}

} // namespace

TEST(ButtonView, ShowsItsFirstButtonChildOnly)
{
    const controls::Page page;
    auto node = button();
    node->setButtonViews({controls::block("label"), controls::block("second"), controls::block("third")});
    ViewHost host(page.factoryView(node), {300, 300});
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("label"));
    EXPECT_FALSE(host.frame("second"));
    EXPECT_FALSE(host.frame("third"));

    // Without children a blank node stands in.
    node->setButtonViews({});
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("label"));
    EXPECT_NE(host.description().find("ButtonView"), std::string::npos);
    const std::string described = host.description();
    EXPECT_NE(described.find("EmptyView()", described.rfind("ViewFactory")), std::string::npos) << described;
}

TEST(ButtonView, ATapRunsContentActionsDismissalFirstTappedEventAndActionsInOrder)
{
    const controls::Page page;
    auto node = button();
    node->setContentActions({controls::contentAction("colour")});
    node->setDoesDismiss(true);
    node->setUserEvents({controls::userEvent(UserEventTrigger::appeared, "shown"),
        controls::userEvent(UserEventTrigger::tapped, "first tap"),
        controls::userEvent(UserEventTrigger::tapped, "second tap")});
    node->setActions({controls::action("one"), controls::action("two")});

    // Shown in a presentation: the dismissal closes it and leaves the stack alone.
    const auto journal = page.journal;
    const platform::ui::Binding<bool> presented(
        [] { return true; }, [journal](bool shown) { journal->push_back(shown ? "present" : "dismiss"); });
    NavigationStackPresentation stack;
    stack.pop = [journal](const std::optional<DestinationViewDescriptor>&) { journal->push_back("pop"); };
    ViewHost host(page.placed(buttonView(node, page.provider)
                                  .environment<ViewPresentationBindingKey>(presented)
                                  .environment<NavigationStackPresentationKey>(stack)),
        {300, 300});
    ASSERT_TRUE(tapLabel(host));
    EXPECT_EQ(*journal, (Journal{"content colour", "dismiss", "event first tap", "action one", "action two"}));
}

TEST(ButtonView, DismissalClosesThePresentationElsePopsTheNavigationStack)
{
    struct Case {
        const char* name;
        bool pushed;
        bool inSheet;
        bool dismissOnlyInVariation;
        std::size_t pagesAfter;
        bool sheetAfter;
    };
    const Case cases[] = {
        {"in a sheet on a pushed page", true, true, false, 1, false},
        {"on a pushed page", true, false, false, 0, false},
        {"on the root page", false, false, false, 0, false},
        {"asked only by a variation", true, true, true, 1, true},
    };
    for (const auto& c : cases) {
        const controls::Page page;
        auto node = button();
        if (c.dismissOnlyInVariation)
            controls::vary(*node, [](ViewData& varied) { varied.setDoesDismiss(true); });
        else
            node->setDoesDismiss(true);

        Model<std::vector<int>> path(c.pushed ? std::vector<int>{1} : std::vector<int>{});
        Model<bool> sheet(c.inSheet);
        // The page hands the button the stack it stands in, and the sheet its binding, as the
        // engine's navigation and modal views do.
        const View pageView = testsupport::ui::bodyView([&](platform::ui::BodyContext& context) {
            const auto access = context.environment<platform::ui::NavigationStackKey>();
            NavigationStackPresentation presentation;
            presentation.hasPushedPages = access.depth > 0;
            presentation.pop = [access](const std::optional<DestinationViewDescriptor>&) { access.pop(); };
            const View control = buttonView(node, page.provider);
            const View content = c.inSheet
                ? View(platform::ui::Color::white())
                      .sheet(platform::ui::bind(sheet.value),
                          [control, binding = platform::ui::bind(sheet.value)] {
                              return control.environment<ViewPresentationBindingKey>(binding);
                          })
                : control;
            return content.environment<NavigationStackPresentationKey>(presentation);
        });
        ViewHost host(
            page.placed(platform::ui::NavigationStack(platform::ui::bind(path.value),
                c.pushed ? View(platform::ui::Text("Root")) : pageView, [pageView](const int&) { return pageView; })),
            {400, 400});
        ASSERT_TRUE(tapLabel(host)) << c.name;
        pumpUntilIdle(host);
        EXPECT_EQ(path.value.get().size(), c.pagesAfter) << c.name;
        EXPECT_EQ(sheet.value.get(), c.sheetAfter) << c.name;
    }
}

TEST(ButtonView, VariationsDecideAllButTheDismissal)
{
    const controls::Page page;
    auto node = button();
    node->setContentActions({controls::contentAction("own")});
    node->setActions({controls::action("own")});
    controls::vary(*node, [](ViewData& varied) {
        varied.setContentActions({controls::contentAction("varied")});
        varied.setUserEvents({controls::userEvent(UserEventTrigger::tapped, "varied")});
        varied.setActions({controls::action("varied")});
        varied.setDoesDismiss(true);
    });
    const auto journal = page.journal;
    const platform::ui::Binding<bool> presented(
        [] { return true; }, [journal](bool) { journal->push_back("dismiss"); });
    ViewHost host(
        page.placed(buttonView(node, page.provider).environment<ViewPresentationBindingKey>(presented)), {300, 300});
    ASSERT_TRUE(tapLabel(host));
    EXPECT_EQ(*journal, (Journal{"content varied", "event varied", "action varied"}));
}

TEST(ButtonView, ADisabledButtonIgnoresTapsButNotTheEscapeGestureNamingItsKey)
{
    const controls::Page page;
    auto node = button();
    node->setActions({controls::action("ran")});
    controls::vary(*node, [](ViewData& varied) { varied.setDisabled(true); });
    ViewHost host(page.factoryView(node), {300, 300});
    EXPECT_FALSE(tapLabel(host));
    EXPECT_TRUE(page.journal->empty());

    std::string upper = node->statePropertyKey();
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    page.settings->axEscapeGesturePublisher.send(upper);
    page.settings->axEscapeGesturePublisher.send(button()->statePropertyKey());
    page.settings->axEscapeGesturePublisher.send(node->statePropertyKey());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !page.journal->empty(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(*page.journal, Journal{"action ran"});
}

TEST(ButtonView, TheNodeChoosesTheLookAndThePressedScale)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const controls::Page page;
    auto node = button();
    node->setButtonStyle("bordered");
    node->setButtonPressStyle(ButtonPressStyle::scale);
    node->setButtonPressScale(0.9);
    ViewHost host(page.factoryView(node).frame(200, 200), {200, 200});
    pumpUntilIdle(host);
    EXPECT_NE(host.description().find("BorderedButtonStyle"), std::string::npos);
    EXPECT_EQ(host.description().find("ScalingButtonStyle"), std::string::npos);

    // The 100-point label spans 50 to 150 across the middle row, 55 to 145 at nine tenths.
    const auto redAt = [&](int x) {
        const auto pixel = host.render().pixel(x, 100);
        return pixel.r > 0.9 && pixel.g < 0.5;
    };
    node->setButtonStyle("");
    pumpUntilIdle(host);
    EXPECT_TRUE(redAt(52));
    host.pointerDown({100, 100});
    pumpUntilIdle(host);
    testsupport::ui::advanceClock(host, 1s);
    EXPECT_FALSE(redAt(53));
    EXPECT_TRUE(redAt(57));
    EXPECT_TRUE(redAt(143));
    EXPECT_FALSE(redAt(147));
    host.pointerUp({100, 100});
    pumpUntilIdle(host);
    testsupport::ui::advanceClock(host, 1s);
    EXPECT_TRUE(redAt(52));
}

TEST(ButtonViewWithAppIdentifier, ReportsItsTappedEventOnceAndLeavesTheActionsToTheCommonBehaviour)
{
    const controls::Page page;
    auto node = button();
    node->setOpenExternalApp(true);
    node->setShowModal(true);
    node->setExternalAppIdentifier("com.example.catalogue");
    node->setContentActions({controls::contentAction("never")});
    node->setUserEvents({controls::userEvent(UserEventTrigger::tapped, "first tap"),
        controls::userEvent(UserEventTrigger::tapped, "second tap")});
    node->setActions({controls::action("one"), controls::action("two")});
    ViewHost host(page.factoryView(node), {300, 300});
    pumpUntilIdle(host);

    // One view per variant flag, and no plain button.
    std::vector<std::string> rows;
    std::istringstream lines(host.description());
    for (std::string line; std::getline(lines, line);) {
        const auto name = line.substr(line.find_first_not_of(' '));
        if (name.rfind("ButtonView", 0) == 0)
            rows.push_back(name);
    }
    EXPECT_EQ(rows,
        (std::vector<std::string>{"ButtonViewWithModal", "ButtonViewWithModal", "ButtonViewWithAppIdentifier",
            "ButtonViewWithAppIdentifier"}));

    // The application button alone from here on.
    node->setShowModal(false);
    ASSERT_TRUE(tapLabel(host));
    EXPECT_EQ(*page.journal, (Journal{"event first tap", "action one", "action two"}));

    page.journal->clear();
    const auto tree = host.accessibilityTree();
    const platform::ui::AccessibilityNode* element = nullptr;
    std::function<const platform::ui::AccessibilityNode*(const platform::ui::AccessibilityNode&)> withActivation
        = [&](const platform::ui::AccessibilityNode& at) -> const platform::ui::AccessibilityNode* {
        for (const auto& a : at.actions)
            if (a.kind == platform::ui::AccessibilityActionKind::activate)
                return &at;
        for (const auto& child : at.children)
            if (const auto* found = withActivation(child))
                return found;
        return nullptr;
    };
    element = withActivation(tree);
    ASSERT_TRUE(element) << tree.description();
    EXPECT_TRUE(element->perform(platform::ui::AccessibilityActionKind::activate));
    EXPECT_EQ(*page.journal, Journal{"event first tap"});

    page.journal->clear();
    node->setDisabled(true);
    EXPECT_FALSE(tapLabel(host));
    EXPECT_TRUE(page.journal->empty());
}
