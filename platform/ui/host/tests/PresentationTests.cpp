// Sheets, covers, alerts, dialogs and popovers above the window, driven by bindings.
#include <gtest/gtest.h>

#include "platform/reactive/ObservableObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::bodyView;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;
using testsupport::ui::tapAt;

namespace {

// A button that closes whatever it is presented in.
View closeButton(const char* id)
{
    return bodyView([id](BodyContext& context) {
        DismissAction dismiss = context.environment<DismissKey>();
        bool presented = context.environment<IsPresentedKey>();
        return Button(presented ? "Close" : "Not presented", [dismiss] { dismiss(); }).id(id);
    });
}

// A page with a button that sets `flag` and a presentation made by `present` from the flag's binding.
struct Page {
    std::optional<State<bool>> flag;
    int contentTaps = 0;
    View view(std::function<View(const View&, Binding<bool>)> present)
    {
        return bodyView([this, present](BodyContext& context) {
            flag = context.state<bool>(false);
            View page = VStack({Button("Open", [f = *flag] { f.set(true); }).id("open"),
                View(Color::green()).frame(100, 100).onTapGesture([this] { ++contentTaps; }).id("content")});
            return present(page.frame(800, 600), flag->binding());
        });
    }
};

} // namespace

TEST(Presentations, ASheetCoversTheContentUntilItIsDismissedFromInside)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Page page;
    int dismissals = 0;
    ViewHost host(page.view([&](const View& v, Binding<bool> shown) {
        return v.sheet(
            shown,
            [] {
                return VStack({Text("Details").id("title"), closeButton("close")});
            },
            [&] { ++dismissals; });
    }),
        {800, 600});
    Point content = centerOf(*host.frame("content"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("open"))));
    EXPECT_TRUE(**page.flag);
    EXPECT_FALSE(host.frame("title")); // on the next turn
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    ASSERT_TRUE(host.frame("title"));
    EXPECT_NE(host.description().find("[sheet]"), std::string::npos);

    // The page below is dimmed and takes no taps.
    EXPECT_FALSE(tapAt(host, {content.x, 20}));
    EXPECT_FALSE(sameColor(host.render().pixel(10, 10), Color::white()));
    EXPECT_EQ(page.contentTaps, 0);

    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("close"))));
    EXPECT_FALSE(**page.flag);
    pumpUntilIdle(host);
    EXPECT_EQ(dismissals, 1);
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("title"));
    EXPECT_TRUE(sameColor(host.render().pixel(10, 10), Color::white()));
    EXPECT_TRUE(tapAt(host, content));
    EXPECT_EQ(page.contentTaps, 1);
    EXPECT_EQ(dismissals, 1);

    // Escape closes it too.
    tapAt(host, centerOf(*host.frame("open")));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.keyDown({"Escape"}));
    EXPECT_FALSE(**page.flag);
    pumpUntilIdle(host);
    EXPECT_EQ(dismissals, 2);
}

TEST(Presentations, AnAlertRunsOnlyTheTappedButton)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Page page;
    std::vector<std::string> ran;
    ViewHost host(page.view([&](const View& v, Binding<bool> shown) {
        return v.alert(Text("Delete the photo?"), shown,
            {{Text("Cancel").id("cancel"), ButtonRole::cancel, [&] { ran.push_back("cancel"); }},
                {Text("Delete").id("delete"), ButtonRole::destructive, [&] { ran.push_back("delete"); }}},
            Text("It cannot be brought back."));
    }),
        {800, 600});
    tapAt(host, centerOf(*host.frame("open")));
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    Rect cancel = *host.frame("cancel");
    Rect remove = *host.frame("delete");
    EXPECT_EQ(cancel.midY(), remove.midY()); // two buttons side by side
    EXPECT_TRUE(tapAt(host, centerOf(remove)));
    EXPECT_EQ(ran, std::vector<std::string>{"delete"});
    EXPECT_FALSE(**page.flag);
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("delete"));
    EXPECT_EQ(ran, std::vector<std::string>{"delete"});
}

TEST(Presentations, EscapeAnswersADialogWithItsCancelButtonAndIsIgnoredWithoutOne)
{
    struct Case {
        const char* name;
        bool dialog;
        ButtonRole firstRole;
        std::vector<std::string> ran;
        bool closes;
    };
    const Case cases[] = {
        {"alert with a cancel button", false, ButtonRole::cancel, {"first"}, true},
        {"alert without one", false, ButtonRole::none, {}, false},
        {"dialog with a cancel button", true, ButtonRole::cancel, {"first"}, true},
        {"dialog without one", true, ButtonRole::none, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedClock scoped(testsupport::ui::manualClock());
        Page page;
        std::vector<std::string> ran;
        ViewHost host(page.view([&](const View& v, Binding<bool> shown) {
            std::vector<AlertButton> buttons{{Text("First").id("first"), c.firstRole, [&] { ran.push_back("first"); }},
                {Text("Delete").id("delete"), ButtonRole::destructive, [&] { ran.push_back("delete"); }}};
            return c.dialog ? v.confirmationDialog(Text("Delete the photo?"), shown, true, buttons)
                            : v.alert(Text("Delete the photo?"), shown, buttons);
        }),
            {800, 600});
        tapAt(host, centerOf(*host.frame("open")));
        pumpUntilIdle(host);
        advanceClock(host, 1s);
        ASSERT_TRUE(host.frame("delete"));
        // The key is the dialog's either way: nothing below it hears it.
        EXPECT_TRUE(host.keyDown({"Escape"}));
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(**page.flag, !c.closes);
        pumpUntilIdle(host);
        advanceClock(host, 1s);
        EXPECT_EQ(host.frame("delete").has_value(), !c.closes);
    }
}

TEST(Presentations, AnAlertIsAsCompactWithTwoButtonsAsWithOne)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    const AlertButton cancel{Text("Cancel").id("b0"), ButtonRole::cancel, {}};
    const AlertButton remove{Text("Delete").id("b1"), ButtonRole::destructive, {}};
    const AlertButton keep{Text("Keep").id("b2"), ButtonRole::none, {}};
    // How far the alert reaches from the top of its title to the bottom of its lowest button.
    std::vector<double> extents;
    for (const auto& buttons : {std::vector<AlertButton>{cancel}, std::vector<AlertButton>{cancel, remove},
             std::vector<AlertButton>{cancel, remove, keep}}) {
        Page page;
        ViewHost host(page.view([&](const View& v, Binding<bool> shown) {
            return v.alert(Text("Delete the photo?").id("title"), shown, buttons, Text("It cannot be brought back."));
        }),
            {800, 600});
        page.flag->set(true);
        pumpUntilIdle(host);
        advanceClock(host, 1s);
        const Rect title = *host.frame("title");
        double bottom = title.maxY();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Rect label = *host.frame("b" + std::to_string(i));
            // Within the alert's 270 points, centred in the window.
            EXPECT_GE(label.minX(), 265) << buttons.size() << " " << i;
            EXPECT_LE(label.maxX(), 535) << buttons.size() << " " << i;
            bottom = std::max(bottom, label.maxY());
        }
        extents.push_back(bottom - title.minY());
    }
    EXPECT_LT(extents[0], 150);
    // Side by side, two buttons take one row: the same height as one.
    EXPECT_EQ(extents[1], extents[0]);
    // One below the other, each further button adds a row.
    EXPECT_GT(extents[2], extents[0] + 60);
    EXPECT_LT(extents[2], extents[0] + 100);
}

TEST(Presentations, PopoversHangFromTheirViewAndCloseOnATapOutside)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Page page;
    ViewHost host(page.view([&](const View& v, Binding<bool> shown) {
        return VStack({v}).overlay(
            View(Color::blue()).frame(60, 30).id("anchor").popover(shown, [] { return Text("Hint").id("hint"); }),
            Alignment::top());
    }),
        {800, 600});
    Rect anchor = *host.frame("anchor");
    page.flag->set(true);
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    Rect hint = *host.frame("hint");
    EXPECT_GT(hint.minY(), anchor.maxY());
    EXPECT_NEAR(hint.midX(), anchor.midX(), 1);

    // Not modal: what lies beside it keeps its frame; a tap outside closes it and goes no further.
    EXPECT_FALSE(tapAt(host, centerOf(*host.frame("content"))));
    EXPECT_EQ(page.contentTaps, 0);
    EXPECT_FALSE(**page.flag);
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("hint"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("content"))));
    EXPECT_EQ(page.contentTaps, 1);
}

TEST(Presentations, PresentationsStackAndItemsDriveTheirContent)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    std::optional<State<std::optional<std::string>>> item;
    std::optional<State<bool>> confirm;
    std::vector<std::string> ran;
    ViewHost host(bodyView([&](BodyContext& context) {
        item = context.state<std::optional<std::string>>(std::nullopt);
        confirm = context.state<bool>(false);
        auto confirmBinding = confirm->binding();
        return View(Color::white())
            .frame(800, 600)
            .sheet<std::string>(item->binding(), [&, confirmBinding](const std::string& name) {
                return VStack({Text(name).id("name"), closeButton("close")})
                    .confirmationDialog(Text("Really?"), confirmBinding, true,
                        {{Text("Go").id("go"), ButtonRole::none, [&] { ran.push_back("go"); }},
                            {Text("Stay").id("stay"), ButtonRole::cancel, [&] { ran.push_back("stay"); }}});
            });
    }),
        {800, 600});
    item->set("Phone");
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_NE(host.description().find("Text(\"Phone\")"), std::string::npos);

    // A dialog presented from inside the sheet lies above it.
    confirm->set(true);
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_FALSE(tapAt(host, centerOf(*host.frame("close"))));
    Rect stay = *host.frame("stay");
    EXPECT_GT(stay.minY(), host.frame("go")->maxY()); // the cancel button stands apart, below
    EXPECT_TRUE(tapAt(host, centerOf(stay)));
    EXPECT_EQ(ran, std::vector<std::string>{"stay"});
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    // The sheet is still there; closing it clears the item.
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("close"))));
    EXPECT_FALSE(item->get().has_value());
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("name"));
}

TEST(Presentations, AModelsBindingPresentsWithoutTheOwnerObservingIt)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Shop : platform::ObservableObject {
        platform::Published<bool> closed{this, false};
    } shop;
    int bodies = 0;
    ViewHost host(bodyView([&](BodyContext&) {
        ++bodies;
        return View(Color::white()).frame(400, 300).fullScreenCover(bind(shop.closed), [] {
            return Text("Closed for today").id("closed");
        });
    }),
        {400, 300});
    shop.closed = true;
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_TRUE(host.frame("closed"));
    EXPECT_EQ(host.frame("closed")->midY(), 150);
    shop.closed = false;
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("closed"));
    EXPECT_EQ(bodies, 3);
}

TEST(Presentations, TapsInsideAPresentationReachNoneOfThePresentersGestures)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    for (const bool popover : {false, true}) {
        Page page;
        ViewHost host(page.view([&](const View& v, Binding<bool> shown) {
            const auto content = [] { return View(Color::blue()).frame(80, 80).id("inside"); };
            const View presenting = popover ? v.popover(shown, content) : v.sheet(shown, content);
            return presenting.simultaneousTapGesture([&page] { ++page.contentTaps; });
        }),
            {800, 600});
        page.flag->set(true);
        pumpUntilIdle(host);
        advanceClock(host, 1s);
        tapAt(host, centerOf(*host.frame("inside")));
        EXPECT_EQ(page.contentTaps, 0) << popover;
        EXPECT_TRUE(**page.flag) << popover;
    }
}
