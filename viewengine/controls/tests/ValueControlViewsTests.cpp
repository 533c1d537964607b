#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/controls/DatePickerView.h"
#include "viewengine/controls/ValueControlViews.h"
#include "viewengine/controls/tests/ControlTesting.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/ViewDataText.h"

using namespace vitrane::ui;
using controls::Journal;
using platform::ui::Point;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::tapAt;

namespace {

// Hears reported events with their "value" into the page's journal: "event <name> <value>".
class ValueTracker final : public EventTracker {
public:
    explicit ValueTracker(std::shared_ptr<Journal> journal)
        : journal_(std::move(journal))
    {
    }
    void track(const Event& event) override
    {
        std::string value;
        for (const auto& each : event.eventValues())
            if (each.name == "value")
                value = each.value;
        journal_->push_back("event " + std::string(event.eventName()) + " " + value);
    }

private:
    std::shared_ptr<Journal> journal_;
};

// A page whose tracker also hears the events' values.
struct ValuePage : controls::Page {
    ValuePage() { AnalyticsStub::shared().setTracker(tracker); }
    std::shared_ptr<ValueTracker> tracker = std::make_shared<ValueTracker>(journal);
};

std::vector<UserEvent> changeEvents()
{
    return {controls::userEvent(UserEventTrigger::selected, "selected"),
        controls::userEvent(UserEventTrigger::valueChanged, "changed"),
        controls::userEvent(UserEventTrigger::valueChanged, "second")};
}

Journal taken(const std::shared_ptr<Journal>& journal)
{
    Journal all = std::move(*journal);
    journal->clear();
    return all;
}

std::shared_ptr<ViewData> toggleNode(bool defaultState)
{
    auto node = std::make_shared<ViewData>(ViewType::toggle);
    node->setViews({controls::block("label"), controls::block("off"), controls::block("on")});
    node->setToggleDefaultState(defaultState);
    node->setToggleOnActions({controls::action("on")});
    node->setToggleOffActions({controls::action("off")});
    node->setUserEvents(changeEvents());
    return node;
}

bool tapFrame(ViewHost& host, const std::string& id)
{
    pumpUntilIdle(host);
    const auto frame = host.frame(id);
    return frame && tapAt(host, centerOf(*frame));
}

} // namespace

TEST(ValueControls, DecimalTextsAreShortestAndKeepAWholeNumbersDecimal)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{3, "3.0"}, {0, "0.0"}, {-2, "-2.0"}, {0.25, "0.25"}, {2.5, "2.5"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e300, "1e+300"}, {std::numeric_limits<double>::infinity(), "inf"}};
    for (const auto& each : cases)
        EXPECT_EQ(shortestDecimalText(each.value), each.text) << each.value;
}

TEST(ToggleView, TakesItsDefaultStateWhenShownAndReportsEachChange)
{
    {
        const ValuePage page;
        ViewHost host(page.factoryView(toggleNode(true)), {300, 200});
        pumpUntilIdle(host);
        EXPECT_EQ(taken(page.journal), (Journal{"action on", "event changed true"}));
    }
    const ValuePage page;
    auto node = toggleNode(false);
    ViewHost host(page.factoryView(node), {300, 200});
    pumpUntilIdle(host);
    EXPECT_TRUE(page.journal->empty());

    // Clicks on the framework's switch.
    ASSERT_TRUE(tapFrame(host, "label"));
    ASSERT_TRUE(tapFrame(host, "label"));
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), (Journal{"action on", "event changed true", "action off", "event changed false"}));

    // The page's request to flip it acts like a click.
    Action flip = controls::action(node->statePropertyKey());
    flip.changeStateActionInfo.stateChangeType = StateChangeActionInfo::StateChangeType::toggle;
    page.settings->changeStatePublisher.send({node->statePropertyKey(), flip});
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), (Journal{"action " + node->statePropertyKey(), "action on", "event changed true"}));
    // The registration is the node's own record.
    EXPECT_EQ(page.settings->stateProperties.at(node->statePropertyKey()), node->property());
}

TEST(ToggleView, ItsDefaultStateSettlesBesideATurningActivityIndicator)
{
    // The toggle takes its default state in the update where the indicator starts turning for
    // ever; the indicator's animation is not the toggle's.
    const platform::ScopedClock scoped(testsupport::ui::manualClock());
    const ValuePage page;
    auto indicator = std::make_shared<ViewData>(ViewType::activityIndicatorView);
    indicator->setIsAnimating(true);
    auto stack = std::make_shared<ViewData>(ViewType::vstack);
    stack->setViews({toggleNode(true), indicator});
    ViewHost host(compositeView(stack, page.provider).environment<CompositeSettingsKey>(page.settings), {300, 200});
    pumpUntilIdle(host);
    ASSERT_EQ(taken(page.journal), (Journal{"action on", "event changed true"}));
    const auto knob = host.frame("knob");
    ASSERT_TRUE(knob);
    for (int step = 0; step < 6; ++step) {
        EXPECT_EQ(host.presentedFrame("knob"), knob) << "step " << step;
        testsupport::ui::advanceClock(host, std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(host.isAnimating()) << "the indicator turns on";
}

TEST(ToggleView, ShowingItAgainWithoutLeavingTheTreeBringsBackItsDefault)
{
    const ValuePage page;
    // The toggle shows while the window is wide enough; a narrow window shows the block instead,
    // which keeps the toggle in the tree but off show.
    const View root = platform::ui::ViewThatFits(
        {page.factoryView(toggleNode(false)).frame(300, 100), View(platform::ui::Color::blue()).frame(50, 50)});
    ViewHost host(root, {300, 200});
    ASSERT_TRUE(tapFrame(host, "label"));
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), (Journal{"action on", "event changed true"}));

    host.setSize({100, 200});
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("label"));
    host.setSize({300, 200});
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), (Journal{"action off", "event changed false"}));
}

TEST(ToggleView, TheCustomLookShowsTheOffOrOnChildAndATapSwapsThem)
{
    const platform::ScopedClock scoped(testsupport::ui::manualClock());
    const ValuePage page;
    auto node = toggleNode(false);
    node->setToggleStyle(QVUIToggleStyle::custom);
    node->setAnimatesStateChanges(true);
    ViewHost host(page.factoryView(node), {300, 200});
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("label"));
    EXPECT_FALSE(host.frame("on"));
    ASSERT_TRUE(tapFrame(host, "off"));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.isAnimating());
    testsupport::ui::advanceClock(host, std::chrono::seconds(1));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("on"));
    EXPECT_FALSE(host.frame("off"));
    EXPECT_EQ(taken(page.journal), (Journal{"action on", "event changed true"}));
    // Without animated changes the views swap at once.
    node->setAnimatesStateChanges(false);
    ASSERT_TRUE(tapFrame(host, "on"));
    pumpUntilIdle(host);
    EXPECT_FALSE(host.isAnimating());
    EXPECT_TRUE(host.frame("off"));

    // The framework's look never shows the off and on children.
    const ValuePage plain;
    ViewHost plainHost(plain.factoryView(toggleNode(false)), {300, 200});
    ASSERT_TRUE(tapFrame(plainHost, "label"));
    pumpUntilIdle(plainHost);
    EXPECT_FALSE(plainHost.frame("off"));
    EXPECT_FALSE(plainHost.frame("on"));
}

TEST(ToggleView, ActionListsAreReadAsStoredAndAVariationCanOnlyChooseTheCustomLook)
{
    const ValuePage page;
    auto node = toggleNode(false);
    node->setToggleOnActions({});
    controls::vary(*node, [](ViewData& varied) {
        varied.setToggleOnActions({controls::action("varied")});
        varied.setToggleStyle(QVUIToggleStyle::custom);
    });
    ViewHost host(page.factoryView(node), {300, 200});
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("label"));
    ASSERT_TRUE(tapFrame(host, "off"));
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), (Journal{"event changed true"}));

    // A node of the custom look stays custom under a variation naming the default look.
    auto custom = toggleNode(false);
    custom->setToggleStyle(QVUIToggleStyle::custom);
    controls::vary(*custom, [](ViewData& varied) { varied.setToggleStyle(QVUIToggleStyle::default_); });
    ViewHost customHost(page.factoryView(custom), {300, 200});
    pumpUntilIdle(customHost);
    EXPECT_TRUE(customHost.frame("off"));

    const ViewData made(ViewType::toggle);
    std::vector<std::string> names;
    for (const auto& child : made.views()) {
        EXPECT_TRUE(child->isAutoGenerated());
        EXPECT_EQ(child->viewType(), ViewType::vstack);
        names.push_back(child->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Label", "Off Label", "On Label"}));
}

namespace {

std::shared_ptr<ViewData> sliderNode()
{
    auto node = std::make_shared<ViewData>(ViewType::slider);
    node->setSliderLabels({controls::block("label"), controls::block("second")});
    node->setSliderMinLabels({controls::block("min")});
    node->setSliderMaxLabels({controls::block("max")});
    node->setActions({controls::action("released")});
    node->setUserEvents(changeEvents());
    return node;
}

// Presses the slider's thumb and lets go at `fraction` of the way along its track.
void dragSlider(ViewHost& host, double fraction)
{
    pumpUntilIdle(host);
    const auto thumb = host.frame("thumb");
    const auto min = host.frame("min");
    const auto max = host.frame("max");
    ASSERT_TRUE(thumb && min && max);
    const double left = min->maxX() + 8;
    const double right = max->minX() - 8;
    host.pointerDown(centerOf(*thumb));
    host.pointerUp(Point{left + fraction * (right - left), thumb->midY()});
    pumpUntilIdle(host);
}

} // namespace

TEST(SliderView, ReleasingRunsTheActionsThenReportsTheFirstValueChange)
{
    const ValuePage page;
    auto node = sliderNode();
    ViewHost host(page.factoryView(node), {500, 100});
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("second"));
    // Without range and step: 0...1 in one step.
    dragSlider(host, 1.5);
    EXPECT_EQ(node->property()->sliderValue, 1);
    EXPECT_EQ(taken(page.journal), (Journal{"action released", "event changed 1.0"}));
    // A click without moving reports the value as it is.
    dragSlider(host, 1);
    EXPECT_EQ(taken(page.journal), (Journal{"action released", "event changed 1.0"}));

    // A text node keyed to the slider shows its value; an unknown key shows 0.
    page.provider->texts["level"] = "Level %@";
    ViewData text(ViewType::text);
    text.setUseSliderText(true);
    text.setSliderContent({"level", node->statePropertyKey(), 1});
    EXPECT_EQ(formatTextValue(text, page.settings->stateProperties, *page.provider), "Level 1.0");
    text.setSliderContent({"level", "slider.unknown", 1});
    EXPECT_EQ(formatTextValue(text, page.settings->stateProperties, *page.provider), "Level 0.0");

    // No step above 0: the actions still run, no event is reported.
    for (const double step : {0.0, -1.0}) {
        node->setStep(step);
        dragSlider(host, 0.25);
        EXPECT_EQ(taken(page.journal), (Journal{"action released"})) << step;
    }
}

TEST(SliderView, RangeAndStepResolveThroughVariationsAndTheValueIsNotCorrected)
{
    const ValuePage page;
    auto node = sliderNode();
    node->setRangeStart(10);
    node->setRangeEnd(20);
    ViewHost host(page.factoryView(node), {500, 100});
    pumpUntilIdle(host);
    EXPECT_EQ(node->property()->sliderValue, 0);

    // The variation's node gives the whole range (its start is 0) and the step.
    controls::vary(*node, [](ViewData& varied) {
        varied.setRangeEnd(10);
        varied.setStep(0.5);
    });
    dragSlider(host, 0.52);
    EXPECT_EQ(node->property()->sliderValue, 5);
    EXPECT_EQ(taken(page.journal), (Journal{"action released", "event changed 5.0"}));

    // A range given backwards shows the stored value, disabled.
    node->setVariations({});
    node->setRangeStart(30);
    dragSlider(host, 0.9);
    EXPECT_EQ(node->property()->sliderValue, 5);
    EXPECT_TRUE(page.journal->empty());
}

namespace {

std::shared_ptr<ViewData> stepperNode(double start, double end, double step)
{
    auto node = std::make_shared<ViewData>(ViewType::stepper);
    node->setName("title");
    node->setRangeStart(start);
    node->setRangeEnd(end);
    node->setStep(step);
    node->setActions({controls::action("pressed")});
    node->setUserEvents(changeEvents());
    return node;
}

// Presses one of the stepper's buttons ("increment" or "decrement") and returns the value. A
// button that can go no further takes no press.
double press(ViewHost& host, const ViewData& node, const std::string& button)
{
    tapFrame(host, button);
    pumpUntilIdle(host);
    return node.property()->stepperValue;
}

// What a press with the given reported value leaves in the journal: the end of the press runs
// the actions and reports; the tap on the node runs its actions once more.
Journal pressed(const std::string& value)
{
    return {"action pressed", "event changed " + value, "action pressed"};
}

} // namespace

TEST(StepperView, PressesStayInTheRangeAndTheirEndsReportTheValue)
{
    const ValuePage page;
    page.provider->texts["title"] = "Guests";
    auto fresh = stepperNode(0, 1, 1);
    {
        ViewHost host(page.factoryView(fresh), {400, 100});
        pumpUntilIdle(host);
        EXPECT_NE(host.description().find("Guests"), std::string::npos);
        EXPECT_EQ(press(host, *fresh, "increment"), 1);
        EXPECT_EQ(taken(page.journal), pressed("1.0"));
        EXPECT_EQ(press(host, *fresh, "increment"), 1);
        taken(page.journal);
    }

    auto node = stepperNode(1, 5, 2);
    ViewHost host(page.factoryView(node), {400, 100});
    std::vector<double> values;
    for (const char* button : {"increment", "increment", "increment", "decrement"})
        values.push_back(press(host, *node, button));
    EXPECT_EQ(values, (std::vector<double>{2, 4, 5, 3}));
    taken(page.journal);

    // The beginning of a press runs nothing.
    host.pointerDown(centerOf(*host.frame("decrement")));
    EXPECT_TRUE(page.journal->empty());
    host.pointerUp(centerOf(*host.frame("decrement")));
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), pressed("1.0"));

    auto halves = stepperNode(0, 10, 0.5);
    ViewHost halvesHost(page.factoryView(halves), {400, 100});
    for (int each = 0; each < 3; ++each)
        press(halvesHost, *halves, "increment");
    Journal expected;
    for (const char* value : {"0.5", "1.0", "1.5"}) {
        const Journal one = pressed(value);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    EXPECT_EQ(taken(page.journal), expected);
}

TEST(StepperView, ABackwardRangeOrANegativeStepChangesNothing)
{
    const ValuePage page;
    auto backwards = stepperNode(5, 1, 1);
    ViewHost host(page.factoryView(backwards), {400, 100});
    pumpUntilIdle(host);
    tapFrame(host, "increment");
    tapFrame(host, "decrement");
    pumpUntilIdle(host);
    EXPECT_EQ(backwards->property()->stepperValue, 0);
    EXPECT_TRUE(page.journal->empty());

    auto negative = stepperNode(0, 10, -2);
    ViewHost negativeHost(page.factoryView(negative), {400, 100});
    EXPECT_EQ(press(negativeHost, *negative, "increment"), 0);
    EXPECT_EQ(press(negativeHost, *negative, "decrement"), 0);
}

namespace {

// Local time is pinned one hour east of UTC while a test runs.
class PinnedZone {
public:
    PinnedZone()
    {
        if (const char* zone = std::getenv("TZ"))
            saved_ = zone;
        setenv("TZ", "CET-1", 1);
        tzset();
    }
    ~PinnedZone()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

std::shared_ptr<ViewData> datePickerNode()
{
    auto node = std::make_shared<ViewData>(ViewType::datePicker);
    node->setActions({controls::action("picked")});
    node->setUserEvents(changeEvents());
    return node;
}

DatePickerView::TimePoint utc(int year, unsigned month, unsigned day, int hour, int minute, int second)
{
    using namespace std::chrono;
    return sys_days(year_month_day(std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)))
        + hours(hour) + minutes(minute) + seconds(second);
}

} // namespace

TEST(DatePickerView, ShowsTheNamedComponentsInEitherOrder)
{
    const PinnedZone zone;
    const ValuePage page;
    const struct {
        std::vector<std::string> components;
        bool date;
        bool time;
    } cases[]
        = {{{"pickerDateComponent"}, true, false}, {{"pickerHourMinuteComponent", "pickerDateComponent"}, true, true},
            {{"pickerDateComponent", "pickerHourMinuteComponent"}, true, true}, {{}, false, false},
            {{"somethingElse"}, false, false}};
    for (const auto& each : cases) {
        auto node = datePickerNode();
        node->setDateComponents(each.components);
        ViewHost host(page.factoryView(node).environment<platform::ui::LocaleKey>("en_US"), {400, 200});
        pumpUntilIdle(host);
        const std::string described = host.description();
        EXPECT_EQ(described.find("2000") != std::string::npos, each.date) << described;
        EXPECT_EQ(described.find("12:00") != std::string::npos, each.time) << described;
    }
}

TEST(DatePickerView, ReactsAtFirstDisplayAndThenOnlyToANewDate)
{
    const PinnedZone zone;
    const ValuePage page;
    auto node = datePickerNode();
    ViewHost host(page.factoryView(node), {400, 200});
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), (Journal{"action picked", "event changed 2000-01-01 11:00:00 +0000"}));
    EXPECT_EQ(page.settings->stateProperties.at(node->statePropertyKey()), node->property());

    // An unrelated change of the node renders it again without a reaction.
    node->setName("renamed");
    pumpUntilIdle(host);
    EXPECT_TRUE(page.journal->empty());

    // A picked date is written through the node, which renders it again.
    auto property = node->property();
    property->selectedDate = utc(2024, 3, 5, 14, 7, 9);
    node->setProperty(property);
    pumpUntilIdle(host);
    EXPECT_EQ(taken(page.journal), (Journal{"action picked", "event changed 2024-03-05 14:07:09 +0000"}));
}

TEST(DatePickerView, AnActionThatChangesThePageDoesNotRunItselfAgain)
{
    const ValuePage page;
    auto node = datePickerNode();
    // Each reaction changes the node, which renders the picker again.
    auto renamed = std::make_shared<int>(0);
    platform::AnyCancellable heard = page.settings->changeStatePublisher.sink(
        [node, renamed](const CompositeSettings::ChangeStateMessage&) { node->setName(std::to_string(++*renamed)); });
    ViewHost host(page.factoryView(node), {400, 200});
    pumpUntilIdle(host);
    EXPECT_EQ(*renamed, 1);
}
