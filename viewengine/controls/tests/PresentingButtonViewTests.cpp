#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/time/Clock.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/controls/ButtonViewWithAlert.h"
#include "viewengine/controls/tests/ControlTesting.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using controls::Journal;
using platform::ui::ViewHost;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::tapAt;

namespace {

// A page whose journal also hears page loads and the dismissals the page announces.
struct PresentingPage : controls::Page {
    PresentingPage()
        : tracker(std::make_shared<controls::PageLoadTracker>(journal))
        , dismissals(settings->viewDismissalPublisher.sink(
              [journal = journal](const std::string& tag) { journal->push_back("dismissed " + tag); }))
    {
        AnalyticsStub::shared().setTracker(tracker);
    }
    std::shared_ptr<controls::PageLoadTracker> tracker;
    platform::AnyCancellable dismissals;
};

std::shared_ptr<ViewData> button()
{
    auto node = std::make_shared<ViewData>(ViewType::button);
    node->setButtonViews({controls::block("label")});
    return node;
}

// A node whose text is `text`.
std::shared_ptr<ViewData> textNode(controls::JournalProvider& provider, const std::string& text)
{
    auto node = std::make_shared<ViewData>(ViewType::text);
    node->setContent("text." + text);
    provider.texts["text." + text] = text;
    return node;
}

// Lets presentations come and go (their transitions run on the installed manual clock).
void settle(ViewHost& host)
{
    pumpUntilIdle(host);
    testsupport::ui::advanceClock(host, 1s);
    pumpUntilIdle(host);
}

bool tapFrame(ViewHost& host, const std::string& id)
{
    settle(host);
    const auto frame = host.frame(id);
    const bool tapped = frame && tapAt(host, centerOf(*frame));
    settle(host);
    return tapped;
}

// Taps the accessibility element with the label (an alert's button).
bool tapElement(ViewHost& host, const std::string& label)
{
    settle(host);
    const auto tree = host.accessibilityTree();
    const auto* element = tree.find(label);
    const bool tapped = element && tapAt(host, centerOf(element->frame));
    settle(host);
    return tapped;
}

ButtonViewWithAlert alertView(const controls::Page& page, std::shared_ptr<ViewData> node)
{
    return ButtonViewWithAlert(page.settings, page.provider, std::move(node),
        platform::ui::State<bool>(std::make_shared<platform::ui::detail::StateBox<bool>>()), std::nullopt);
}

void sendPresentation(const controls::Page& page, const ViewData& node, bool isPresented)
{
    CompositeSettings::ViewPresentationMessage message;
    message.viewKey = node.statePropertyKey();
    message.info.isPresented = isPresented;
    page.settings->viewPresentationPublisher.send(message);
}

} // namespace

TEST(ButtonViewWithAlert, ATapOpensTheAlertWhoseSingleButtonRunsThePrimaryNodesActions)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const PresentingPage page;
    auto node = button();
    node->setShowAlert(true);
    node->setActions({controls::action("chain")});
    node->setUserEvents({controls::userEvent(UserEventTrigger::tapped, "tap")});
    auto primary = textNode(*page.provider, "Sure");
    primary->setActions({controls::action("own")});
    AlertInfo info;
    info.titleViewData = {textNode(*page.provider, "Leave?")};
    info.primaryButtonViewData = {primary};
    info.primaryActions = {controls::action("primary")};
    node->setAlertInfo(info);

    ViewHost host(page.factoryView(node), {400, 400});
    ASSERT_TRUE(tapFrame(host, "label"));
    // The chain runs the node's actions; no tap event is reported.
    EXPECT_EQ(*page.journal, Journal{"action chain"});
    ASSERT_NE(host.accessibilityTree().find("Leave?"), nullptr);
    ASSERT_TRUE(tapElement(host, "Sure"));
    EXPECT_EQ(*page.journal, (Journal{"action chain", "action own"}));
    EXPECT_EQ(host.accessibilityTree().find("Leave?"), nullptr);

    // Disabled, a tap opens nothing.
    node->setDisabled(true);
    EXPECT_FALSE(tapFrame(host, "label"));
    EXPECT_EQ(host.accessibilityTree().find("Leave?"), nullptr);
}

TEST(ButtonViewWithAlert, ASecondaryLabelGivesTwoButtonsRunningTheRecordsActions)
{
    const controls::Page page;
    auto node = button();
    AlertInfo info;
    info.secondaryButtonViewData = {textNode(*page.provider, "No"), textNode(*page.provider, "Ignored")};
    info.primaryActions = {controls::action("primary")};
    info.secondaryActions = {controls::action("secondary")};
    node->setAlertInfo(info);

    const auto alert = alertView(page, node).makeAlert();
    ASSERT_EQ(alert.buttons.size(), 2u);
    EXPECT_EQ(alert.buttons[0].label.description().rfind("Text(\"\",", 0), 0u);
    EXPECT_EQ(alert.buttons[1].label.description().rfind("Text(\"No\",", 0), 0u);
    alert.buttons[0].action();
    alert.buttons[1].action();
    EXPECT_EQ(*page.journal, (Journal{"action primary", "action secondary"}));
}

TEST(ButtonViewWithAlert, AlertTextsTakeTheNodesOwnAttributes)
{
    const controls::Page page;
    auto title = textNode(*page.provider, "Title");
    title->setBaselineOffset(2);
    title->setKerning(1.5);
    title->setUseUnderline(true);
    title->setUseStrikethrough(true);
    title->setStrikethroughColor(ColorInfo("", 1, 0, 0, 1, "", ColorSelection::rgb));
    controls::vary(*title, [](ViewData& varied) { varied.setKerning(9); });
    auto node = button();
    AlertInfo info;
    info.titleViewData = {title};
    node->setAlertInfo(info);

    const auto text = alertView(page, node).makeAlert().title;
    ASSERT_EQ(text.runs().size(), 1u);
    const auto& run = text.runs().front();
    EXPECT_EQ(run.string, "Title");
    EXPECT_EQ(run.baselineOffset(), 2);
    EXPECT_EQ(run.kerning(), 1.5);
    ASSERT_TRUE(run.underline() && run.strikethrough());
    // An underline colour that names nothing leaves the line in the text's colour.
    EXPECT_FALSE(run.underline()->color);
    ASSERT_TRUE(run.strikethrough()->color);
    EXPECT_TRUE(testsupport::ui::sameColor(*run.strikethrough()->color, platform::ui::Color(1, 0, 0)));
}

TEST(ButtonViewWithModal, ASheetIsRecordedAndItsDismissingButtonClosesItOnly)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const PresentingPage page;
    page.settings->pagePresentationState().setRootPage({foundation::UUID::random(), "Home", false});
    auto pageNode = controls::block("offers page");
    pageNode->setDisplayName("Offers");
    auto closing = button();
    closing->setButtonViews({controls::block("close")});
    closing->setDoesDismiss(true);
    closing->setViews({pageNode});
    auto node = button();
    node->setShowModal(true);
    node->setModalPresentationStyle(ModalPresentationStyle::pageSheet);
    node->setViewTags({"one", "two"});
    node->setSheetviews({closing, controls::block("second sheet")});

    NavigationStackPresentation stack;
    stack.pop
        = [journal = page.journal](const std::optional<DestinationViewDescriptor>&) { journal->push_back("pop"); };
    ViewHost host(
        page.placed(viewFactory(node, page.provider).environment<NavigationStackPresentationKey>(stack)), {400, 400});
    ASSERT_TRUE(tapFrame(host, "label"));
    EXPECT_TRUE(host.frame("close"));
    EXPECT_FALSE(host.frame("second sheet"));
    const auto& pages = page.settings->pagePresentationState().pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages.back().name, "Offers");
    EXPECT_EQ(pages.back().identifier, pageNode->identifier());
    EXPECT_TRUE(pages.back().isModal);
    EXPECT_EQ(*page.journal, Journal{"event Page Load previousPage=Home"});

    page.journal->clear();
    ASSERT_TRUE(tapFrame(host, "close"));
    EXPECT_FALSE(host.frame("close"));
    EXPECT_EQ(page.settings->pagePresentationState().pages().size(), 1u);
    EXPECT_EQ(*page.journal, (Journal{"dismissed one", "dismissed two", "event Page Load previousPage=Offers"}));
}

TEST(ButtonViewWithModal, CustomModalsRunTheirActionsAndAnnounceEachDismissalOnce)
{
    const PresentingPage page;
    auto sheet = controls::block("sheet");
    sheet->setDisplayName("Sheet");
    auto node = button();
    node->setShowModal(true);
    node->setModalPresentationStyle(ModalPresentationStyle::custom);
    node->setViewTags({"one", "two"});
    node->setSheetviews({sheet});
    CustomModalPresentationInfo custom;
    custom.presentActions = {controls::action("present")};
    custom.dismissActions = {controls::action("dismiss")};
    node->setCustomModalPresentation(custom);

    ViewHost host(page.factoryView(node), {400, 400});
    ASSERT_TRUE(tapFrame(host, "label"));
    ASSERT_TRUE(tapFrame(host, "label"));
    EXPECT_FALSE(host.frame("sheet"));
    EXPECT_EQ(*page.journal, (Journal{"action present", "event Page Load previousPage=default", "action present"}));
    ASSERT_EQ(page.settings->pagePresentationState().pages().size(), 1u);
    EXPECT_EQ(page.settings->pagePresentationState().pages().front().identifier, sheet->identifier());

    // Dismissed while presented: the change announces the tags; dismissed again, the action does.
    for (const bool presented : {true, false}) {
        page.journal->clear();
        sendPresentation(page, *node, false);
        settle(host);
        Journal expected{"action dismiss", "dismissed one", "dismissed two"};
        if (presented)
            expected.push_back("event Page Load previousPage=Sheet");
        EXPECT_EQ(*page.journal, expected) << presented;
        EXPECT_TRUE(page.settings->pagePresentationState().pages().empty());
    }
}

TEST(ButtonViewWithModal, FullScreenTapsPresentNothingButAnActionRecordsThePage)
{
    const PresentingPage page;
    auto node = button();
    node->setShowModal(true);
    node->setContentActions({controls::contentAction("colour")});
    node->setUserEvents({controls::userEvent(UserEventTrigger::tapped, "tap")});
    node->setSheetviews({controls::block("sheet")});
    ViewHost host(page.factoryView(node), {400, 400});
    ASSERT_TRUE(tapFrame(host, "label"));
    EXPECT_EQ(*page.journal, (Journal{"content colour", "event tap"}));
    EXPECT_TRUE(page.settings->pagePresentationState().pages().empty());

    page.journal->clear();
    sendPresentation(page, *node, true);
    settle(host);
    EXPECT_EQ(*page.journal, Journal{"event Page Load previousPage=default"});
    EXPECT_EQ(page.settings->pagePresentationState().pages().size(), 1u);
    EXPECT_FALSE(host.frame("sheet"));
}

TEST(ButtonViewWithModal, PublishedRecordsSetTheFlagByKeyElseByTag)
{
    const PresentingPage page;
    auto node = button();
    node->setShowModal(true);
    node->setViewTags({"tag"});
    node->setSheetviews({controls::block("sheet")});
    ViewHost host(page.factoryView(node), {400, 400});
    settle(host);

    const auto record = [](std::optional<bool> presented) {
        auto made = std::make_shared<StateProperty>();
        made->data.isModalPresented = presented;
        return made;
    };
    // The key's own record wins over the tag's, and says nothing.
    page.settings->actionPublisher.send({{node->statePropertyKey(), record(std::nullopt)}, {"tag", record(true)}});
    settle(host);
    EXPECT_TRUE(page.settings->pagePresentationState().pages().empty());
    page.settings->actionPublisher.send({{"tag", record(true)}});
    settle(host);
    EXPECT_EQ(page.settings->pagePresentationState().pages().size(), 1u);
    EXPECT_EQ(*page.journal, Journal{"event Page Load previousPage=default"});
}

TEST(ButtonViewWithPopover, ShowsTheFirstPopoverNodeAndAnnouncesTheFirstTagOnClosing)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const PresentingPage page;
    auto node = button();
    node->setShowPopover(true);
    node->setViewTags({"first", "second"});
    node->setPopoverViews({controls::block("popover"), controls::block("other")});
    node->setActions({controls::action("chain")});
    node->setUserEvents({controls::userEvent(UserEventTrigger::tapped, "tap")});
    ViewHost host(page.factoryView(node).frame(400, 400, platform::ui::Alignment::top()), {400, 400});
    ASSERT_TRUE(tapFrame(host, "label"));
    EXPECT_TRUE(host.frame("popover"));
    EXPECT_FALSE(host.frame("other"));
    EXPECT_TRUE(page.settings->viewVisibility->at("showSpacers"));
    EXPECT_EQ(*page.journal, Journal{"action chain"});

    // A press outside closes it.
    tapAt(host, {390, 390});
    settle(host);
    EXPECT_FALSE(host.frame("popover"));
    EXPECT_EQ(*page.journal, (Journal{"action chain", "dismissed first"}));
    EXPECT_TRUE(page.settings->viewVisibility->at("showSpacers"));
}

TEST(ButtonViewWithPopover, ADisabledButtonOpensNothing)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const PresentingPage page;
    auto node = button();
    node->setShowPopover(true);
    node->setDisabled(true);
    node->setPopoverViews({controls::block("popover")});
    ViewHost host(page.factoryView(node), {400, 400});
    EXPECT_FALSE(tapFrame(host, "label"));
    EXPECT_FALSE(host.frame("popover"));
    EXPECT_TRUE(page.settings->viewVisibility->empty());
}
