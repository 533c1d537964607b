// Controls on the real runtime: presses, drags, keys and taps at points; state read back from
// their bindings, frames, pixels and descriptions; time from a manual clock.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/reactive/ObservableObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ContextMenu.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/DisclosureGroup.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/controls/Picker.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextSelection.h"
#include "platform/ui/controls/Tint.h"
#include "platform/ui/controls/Toggle.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/NavigationViewStyle.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "testsupport/ui/TestModel.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::bodyView;
using testsupport::ui::centerOf;
using testsupport::ui::Model;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;
using testsupport::ui::tapAt;

namespace {

// Scales the label while pressed, at once.
struct ShrinkStyle : ButtonStyle {
    View makeBody(const ButtonStyleConfiguration& c, BodyContext&) const override
    {
        return c.label.scaleEffect(c.isPressed ? 0.95 : 1);
    }
    std::string name() const override { return "ShrinkStyle"; }
};

// Keeps the pressed look as state of its own and eases it in and out, as data-driven pages ask.
struct EasedScaleStyle : ButtonStyle {
    View makeBody(const ButtonStyleConfiguration& c, BodyContext& context) const override
    {
        auto pressed = context.state<bool>(false);
        return c.label.scaleEffect(*pressed ? 0.9 : 1)
            .onChange<bool>(c.isPressed, [pressed](const bool&, const bool& now) {
                withAnimation(Animation::easeOut(0.3), [&] { pressed.set(now); });
            });
    }
    std::string name() const override { return "EasedScaleStyle"; }
};

} // namespace

TEST(Controls, AButtonShowsItsPressAndActsOnceOnRelease)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    int actions = 0;
    View label = View(Color::blue()).frame(200, 60).id("label");
    ViewHost host(buttonStyle(Button(label, [&] { ++actions; }), std::make_shared<ShrinkStyle>()), {400, 200});
    Rect frame = *host.frame("label");

    // Held far longer than a tap: the label stays scaled while pressed.
    host.pointerDown(centerOf(frame));
    pumpUntilIdle(host);
    advanceClock(host, 2s);
    EXPECT_NEAR(host.presentedFrame("label")->width(), 190, 1e-6);
    EXPECT_NE(host.description().find("ShrinkStyle(isPressed: true)"), std::string::npos);
    EXPECT_TRUE(host.pointerUp(centerOf(frame)));
    pumpUntilIdle(host);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(host.presentedFrame("label")->width(), 200);

    // Dragged off before release: no action.
    host.pointerDown(centerOf(frame));
    host.pointerMove({centerOf(frame).x, frame.maxY() + 100});
    EXPECT_FALSE(host.pointerUp({centerOf(frame).x, frame.maxY() + 100}));
    EXPECT_EQ(actions, 1);

    // A disabled button never acts and is drawn dimmed.
    int disabledActions = 0;
    ViewHost disabled(Button(label, [&] { ++disabledActions; }).disabled(), {400, 200});
    EXPECT_FALSE(tapAt(disabled, centerOf(frame)));
    disabled.pointerDown(centerOf(frame));
    advanceClock(disabled, 1s);
    disabled.pointerUp(centerOf(frame));
    EXPECT_EQ(disabledActions, 0);
    EXPECT_NE(disabled.displayList().description().find("layer opacity 0.4"), std::string::npos);
}

TEST(Controls, AStyleCanEaseThePressedLookWithStateOfItsOwn)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    View label = View(Color::blue()).frame(100, 100).id("label");
    ViewHost host(buttonStyle(Button(label, [] {}), std::make_shared<EasedScaleStyle>()), {200, 200});
    host.pointerDown({100, 100});
    pumpUntilIdle(host);
    advanceClock(host, 150ms);
    double halfway = host.presentedFrame("label")->width();
    EXPECT_GT(halfway, 90);
    EXPECT_LT(halfway, 99);
    advanceClock(host, 200ms);
    EXPECT_NEAR(host.presentedFrame("label")->width(), 90, 1e-6);
    host.pointerUp({100, 100});
    pumpUntilIdle(host);
    advanceClock(host, 400ms);
    EXPECT_NEAR(host.presentedFrame("label")->width(), 100, 1e-6);
}

TEST(Controls, BuiltInButtonStylesDrawTheirLooks)
{
    struct Case {
        std::shared_ptr<const ButtonStyle> style;
        ButtonRole role;
        const char* name;
        std::optional<Color> textColor; // the colour the label's text is drawn in
        bool panel; // a panel behind the label
    };
    const Case cases[] = {
        {ButtonStyle::plain(), ButtonRole::none, "PlainButtonStyle", Color::black(), false},
        {ButtonStyle::borderless(), ButtonRole::none, "BorderlessButtonStyle", Color::accentColor(), false},
        {ButtonStyle::link(), ButtonRole::none, "LinkButtonStyle", Color::blue(), false},
        {ButtonStyle::bordered(), ButtonRole::none, "BorderedButtonStyle", Color::black(), true},
        {ButtonStyle::automatic(), ButtonRole::destructive, "BorderedButtonStyle", Color::red(), true},
    };
    for (const auto& c : cases) {
        ViewHost host(buttonStyle(Button(
                                      "Buy", [] {}, c.role),
                          c.style),
            {200, 100});
        EXPECT_NE(host.description().find(c.name), std::string::npos) << c.name;
        std::string list = host.displayList().description();
        EXPECT_NE(list.find("text"), std::string::npos);
        EXPECT_NE(list.find(c.textColor->description()), std::string::npos) << c.name << "\n" << list;
        EXPECT_EQ(list.find("fill") != std::string::npos, c.panel) << c.name << "\n" << list;
    }
}

TEST(Controls, AToggleFlipsItsPublishedBoolean)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Model<bool> wifi(false);
    ViewHost host(Toggle("Wi-Fi", wifi.binding()).frame(300, 40), {300, 40});
    double knobOff = host.frame("knob")->minX();
    EXPECT_TRUE(tapAt(host, {150, 20}));
    EXPECT_TRUE(wifi.value.get());
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_EQ(host.frame("knob")->minX(), knobOff + 20);
    // A change made elsewhere shows too.
    wifi.value = false;
    pumpUntilIdle(host);
    EXPECT_EQ(host.frame("knob")->minX(), knobOff);

    ViewHost disabled(Toggle("Wi-Fi", wifi.binding()).disabled().frame(300, 40), {300, 40});
    EXPECT_FALSE(tapAt(disabled, {150, 20}));
    EXPECT_FALSE(wifi.value.get());

    ViewHost box(toggleStyle(Toggle("Terms", wifi.binding()), ToggleStyle::checkbox()).frame(300, 40), {300, 40});
    EXPECT_TRUE(tapAt(box, {150, 20}));
    EXPECT_TRUE(wifi.value.get());
    // A style of its own can write the state without the standard animation.
    struct Plain final : ToggleStyle {
        View makeBody(const ToggleStyleConfiguration& c, BodyContext&) const override
        {
            return View(Color::red()).frame(40, 40).onTapGesture([c] { c.isOnBinding.set(!c.isOn); });
        }
        std::string name() const override { return "Plain"; }
    };
    ViewHost plain(toggleStyle(Toggle("Terms", wifi.binding()), std::make_shared<Plain>()), {40, 40});
    EXPECT_TRUE(tapAt(plain, {20, 20}));
    EXPECT_FALSE(wifi.value.get());
    pumpUntilIdle(plain);
    EXPECT_FALSE(plain.isAnimating());
}

TEST(Controls, ASliderFollowsDragsAndKeysOnItsGrid)
{
    Model<double> volume(0);
    std::vector<bool> editing;
    ViewHost host(Slider(volume.binding(), 0, 10, 1, [&](bool e) { editing.push_back(e); }).frame(400, 40).id("slider"),
        {400, 40});
    Rect track = *host.frame("slider");
    auto at = [&](double fraction) { return Point{track.minX() + fraction * track.width(), track.midY()}; };

    host.pointerDown(at(0.2));
    host.pointerMove(at(0.3));
    EXPECT_TRUE(host.pointerUp(at(0.43)));
    EXPECT_EQ(volume.value.get(), 4);
    EXPECT_EQ(editing, (std::vector<bool>{true, false}));
    pumpUntilIdle(host);
    // The thumb sits 40 % of its travel along.
    EXPECT_NEAR(host.frame("thumb")->minX(), track.minX() + 0.4 * (track.width() - 24), 1e-6);

    // Beyond the ends the value stays in the range.
    host.pointerDown(at(0.9));
    host.pointerUp({track.maxX() + 300, track.midY()});
    EXPECT_EQ(volume.value.get(), 10);

    // Keys move it by a step once it has the focus.
    ASSERT_TRUE(host.focus("slider"));
    EXPECT_TRUE(host.keyDown({"Left"}));
    EXPECT_TRUE(host.keyDown({"Left"}));
    EXPECT_EQ(volume.value.get(), 8);
    EXPECT_TRUE(host.keyDown({"Home"}));
    EXPECT_EQ(volume.value.get(), 0);

    EXPECT_EQ(sliderValue(0.43, 0, 10, std::nullopt), 4.3);
    EXPECT_EQ(sliderValue(0.5, 1, 2, 0.3), 1.6);
    EXPECT_EQ(sliderValue(1, 0, 10, 4), 8); // the last step that fits
    EXPECT_EQ(sliderValue(0.5, 5, 1, 1), 5); // a range given backwards
}

// With the keyboard focus the slider's thumb wears a ring of the accent colour, drawn outside the
// thumb's white; without it, none.
TEST(Controls, AFocusedSliderShowsAFocusRing)
{
    Model<double> volume(5);
    ViewHost host(tint(Slider(volume.binding(), 0, 10), Color::orange()).frame(300, 40).id("slider"), {300, 40});
    pumpUntilIdle(host);
    const auto ringPixel = [&] {
        const Rect thumb = *host.frame("thumb");
        // Just above the thumb's top, away from the track.
        return host.render(1, Color::white())
            .pixel(static_cast<int>(thumb.midX()), static_cast<int>(thumb.minY() - 1.5));
    };
    EXPECT_FALSE(host.frame("focusRing"));
    const Color before = ringPixel();
    EXPECT_FALSE(before.r > 0.9 && before.g < 0.75 && before.b < 0.3) << before.description();

    ASSERT_TRUE(host.focus("slider"));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("focusRing"));
    const Color ring = ringPixel();
    EXPECT_TRUE(ring.r > 0.9 && ring.g < 0.75 && ring.b < 0.3) << ring.description();
}

TEST(Controls, AStepperStaysInItsRangeAndRepeatsWhileHeld)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Model<double> count(2);
    std::vector<bool> editing;
    ViewHost host(
        Stepper("Items", count.binding(), 0, 3, 1, [&](bool e) { editing.push_back(e); }).frame(300, 40), {300, 40});
    Point plus = centerOf(*host.frame("increment"));
    Point minus = centerOf(*host.frame("decrement"));

    EXPECT_TRUE(tapAt(host, plus));
    pumpUntilIdle(host);
    EXPECT_EQ(count.value.get(), 3);
    // At its maximum the stepper goes no further.
    tapAt(host, plus);
    pumpUntilIdle(host);
    EXPECT_EQ(count.value.get(), 3);
    EXPECT_EQ(editing, (std::vector<bool>{true, false}));

    // Held: one step at once, another after half a second, then one every tenth.
    host.pointerDown(minus);
    EXPECT_EQ(count.value.get(), 2);
    advanceClock(host, 500ms);
    EXPECT_EQ(count.value.get(), 1);
    advanceClock(host, 100ms);
    EXPECT_EQ(count.value.get(), 0);
    advanceClock(host, 500ms);
    EXPECT_EQ(count.value.get(), 0);
    host.pointerUp(minus);
    EXPECT_EQ(editing, (std::vector<bool>{true, false, true, false}));
    // Released, it stops.
    count.value = 3;
    advanceClock(host, 1s);
    EXPECT_EQ(count.value.get(), 3);
}

TEST(Controls, TextFieldsTakeTheFocusKeysAndText)
{
    Model<std::string> name(std::string{});
    std::vector<bool> editing;
    int submits = 0;
    ViewHost host(VStack({TextField(
                              "Your name", name.binding(), [&] { ++submits; }, [&](bool e) { editing.push_back(e); })
                              .frame(300, 40)
                              .id("name"),
                      Text("elsewhere").frame(300, 40).id("other")}),
        {300, 100});
    EXPECT_NE(host.description().find("Text(\"Your name\""), std::string::npos) << host.description();
    EXPECT_FALSE(host.insertText("lost")); // nobody has the focus

    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("name"))));
    EXPECT_EQ(editing, (std::vector<bool>{true}));
    EXPECT_TRUE(host.insertText("Hellö"));
    EXPECT_EQ(name.value.get(), "Hellö");
    for (const char* key : {"Left", "Left", "BackSpace"}) {
        EXPECT_TRUE(host.keyDown({key}));
    }
    EXPECT_EQ(name.value.get(), "Helö");
    host.insertText("l");
    EXPECT_TRUE(host.keyDown({"End"}));
    host.insertText("!");
    EXPECT_EQ(name.value.get(), "Hellö!");
    EXPECT_TRUE(host.keyDown({"Return"}));
    EXPECT_EQ(submits, 1);
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("caret"));

    // A tap elsewhere ends the editing.
    tapAt(host, centerOf(*host.frame("other")));
    EXPECT_EQ(editing, (std::vector<bool>{true, false}));
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("caret"));
}

TEST(Controls, ATextFieldIsOneLineHighWithOrWithoutTextPromptOrFocus)
{
    ViewHost line(VStack({Text("Ag").id("text"), Text("").id("empty")}), {300, 200});
    pumpUntilIdle(line);
    const double lineHeight = line.frame("text")->height();
    ASSERT_GT(lineHeight, 10);
    // An empty text is no wider than nothing but keeps its line.
    EXPECT_EQ(line.frame("empty")->size, (Size{0, lineHeight}));

    for (const char* prompt : {"", "Name"}) {
        for (const char* typed : {"", "Ag"}) {
            for (const bool focused : {false, true}) {
                Model<std::string> value{std::string(typed)};
                ViewHost host(VStack({TextField(prompt, value.binding()).id("field")}), {300, 200});
                pumpUntilIdle(host);
                if (focused) {
                    ASSERT_TRUE(host.focus("field"));
                    pumpUntilIdle(host);
                }
                // The line and the field's padding above and below.
                EXPECT_EQ(host.frame("field")->height(), lineHeight + 12)
                    << "prompt \"" << prompt << "\", text \"" << typed << "\", focused " << focused;
                if (focused) {
                    EXPECT_EQ(host.frame("caret")->height(), lineHeight);
                }
            }
        }
    }
}

TEST(Controls, ASecureFieldNeverShowsItsText)
{
    Model<std::string> secret(std::string{});
    int submits = 0;
    ViewHost host(SecureField("Password", secret.binding(), [&] { ++submits; }).frame(300, 40).id("pin"), {300, 40});
    ASSERT_TRUE(host.focus("pin"));
    host.insertText("s3cret");
    host.keyDown({"Return"});
    pumpUntilIdle(host);
    EXPECT_EQ(secret.value.get(), "s3cret");
    EXPECT_EQ(submits, 1);
    std::string description = host.description();
    EXPECT_EQ(description.find("s3cret"), std::string::npos);
    EXPECT_NE(description.find("••••••"), std::string::npos);
    EXPECT_NE(description.find("SecureField(\"Password\""), std::string::npos);
}

TEST(Controls, PickersChooseByTapAndDrag)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    auto options = [] {
        std::vector<std::pair<std::string, View>> out;
        for (const char* name : {"Small", "Medium", "Large", "Huge"}) {
            out.emplace_back(name, Text(name));
        }
        return out;
    };
    Model<std::string> size(std::string("Small"));
    ViewHost segmented(
        pickerStyle(Picker(View(), size.binding(), options()), PickerStyle::segmented).frame(400, 40), {400, 40});
    EXPECT_TRUE(tapAt(segmented, centerOf(*segmented.frame(2))));
    EXPECT_EQ(size.value.get(), "Large");

    ViewHost inlined(pickerStyle(Picker(View(), size.binding(), options()), PickerStyle::inlined), {300, 200});
    EXPECT_TRUE(tapAt(inlined, centerOf(*inlined.frame(1))));
    EXPECT_EQ(size.value.get(), "Medium");
    pumpUntilIdle(inlined);
    EXPECT_NE(inlined.description().find("✓"), std::string::npos);

    ViewHost wheel(
        pickerStyle(Picker(View(), size.binding(), options()), PickerStyle::wheel).frame(200, 160), {200, 160});
    advanceClock(wheel, 1s);
    // The chosen option sits in the middle band; a tap on the row below chooses it.
    EXPECT_EQ(wheel.frame(1)->midY(), 80);
    EXPECT_TRUE(tapAt(wheel, {100, 80 + 32}));
    EXPECT_EQ(size.value.get(), "Large");
    pumpUntilIdle(wheel);
    advanceClock(wheel, 1s);
    // A drag up by a row moves on by one.
    wheel.pointerDown({100, 80});
    wheel.pointerMove({100, 60});
    wheel.pointerUp({100, 48});
    EXPECT_EQ(size.value.get(), "Huge");
}

TEST(Controls, DatePickersUseTheLocalesCalendar)
{
    using namespace std::chrono;
    auto moment = [](int y, unsigned m, unsigned d, int h, int min) {
        return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min};
    };
    Model<system_clock::time_point> when(moment(2024, 3, 5, 14, 7));
    auto picker = [&](const std::string& locale, DatePickerStyle style, DatePickerComponents components) {
        return datePickerStyle(DatePicker(View(), when.binding(), components), style)
            .environment<LocaleKey>(locale)
            .environment<TimeZoneKey>("UTC");
    };
    ViewHost host(picker("en_US", DatePickerStyle::graphical, DatePickerComponents::dateAndTime()), {400, 500});
    std::string description = host.description();
    EXPECT_NE(description.find("Text(\"March 2024\""), std::string::npos) << description;
    EXPECT_NE(description.find("Text(\"Su\""), std::string::npos);
    EXPECT_NE(description.find("Text(\"14\""), std::string::npos);

    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("day-15"))));
    EXPECT_EQ(when.value.get(), moment(2024, 3, 15, 14, 7));
    pumpUntilIdle(host);
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("hour-raise"))));
    EXPECT_EQ(duration_cast<minutes>(when.value.get().time_since_epoch()).count(),
        moment(2024, 3, 15, 15, 7).time_since_epoch().count());
    tapAt(host, centerOf(*host.frame("nextMonth")));
    pumpUntilIdle(host);
    EXPECT_NE(host.description().find("Text(\"April 2024\""), std::string::npos);

    ViewHost german(picker("de_DE", DatePickerStyle::graphical, DatePickerComponents::dateOnly()), {400, 500});
    EXPECT_NE(german.description().find("Text(\"März 2024\""), std::string::npos);
    // The week starts on Monday there.
    std::string germanText = german.description();
    EXPECT_LT(germanText.find("Text(\"Mo"), germanText.find("Text(\"So"));
    EXPECT_FALSE(german.frame("hour"));

    ViewHost compact(picker("en_US", DatePickerStyle::compact, DatePickerComponents::dateOnly()), {400, 100});
    EXPECT_NE(compact.description().find("Text(\"Mar 15, 2024\""), std::string::npos);
    // Without components the field stays empty.
    ViewHost empty(picker("en_US", DatePickerStyle::compact, DatePickerComponents{false, false}), {400, 100});
    EXPECT_NE(empty.description().find("Text(\"\")"), std::string::npos) << empty.description();
}

TEST(Controls, ProgressShowsAsABarOrASpinner)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    ViewHost bar(ProgressView(30, 120).frame(200, 6), {200, 6});
    Bitmap pixels = bar.render();
    EXPECT_TRUE(sameColor(pixels.pixel(40, 3), Color::accentColor()));
    EXPECT_FALSE(sameColor(pixels.pixel(60, 3), Color::accentColor()));
    EXPECT_NE(ViewHost(ProgressView(std::nan(""), 1), {100, 10}).description().find("fraction: 0"), std::string::npos);

    ViewHost spinner(ProgressView(), {100, 100});
    pumpUntilIdle(spinner);
    EXPECT_TRUE(spinner.isAnimating());
    std::string before = spinner.displayList().description();
    advanceClock(spinner, 250ms);
    EXPECT_NE(spinner.displayList().description(), before);
    EXPECT_TRUE(spinner.isAnimating());
}

TEST(Controls, ASpinnerTurnsOnlyWhileItsBindingSaysSo)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Model<bool> animating(true);
    ViewHost spinner(ProgressView(animating.binding()).id("spinner"), {100, 100});
    pumpUntilIdle(spinner);
    std::string before = spinner.displayList().description();
    advanceClock(spinner, 250ms);
    EXPECT_NE(spinner.displayList().description(), before);

    animating.value = false;
    pumpUntilIdle(spinner);
    advanceClock(spinner, 100ms);
    const std::string still = spinner.displayList().description();
    advanceClock(spinner, 250ms);
    EXPECT_EQ(spinner.displayList().description(), still);
    // Still there, only standing.
    EXPECT_TRUE(spinner.frame("spinner"));
    EXPECT_NE(still.find("fill"), std::string::npos);

    animating.value = true;
    pumpUntilIdle(spinner);
    advanceClock(spinner, 100ms);
    const std::string again = spinner.displayList().description();
    advanceClock(spinner, 250ms);
    EXPECT_NE(spinner.displayList().description(), again);
}

TEST(Controls, MenusOpenTheirItemsAndCloseOnAChoice)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    std::vector<std::string> ran;
    ViewHost host(Menu("Sort",
                      {Button("By price", [&] { ran.push_back("price"); }).id("price"),
                          Button("By name", [&] { ran.push_back("name"); }).id("name")})
                      .id("menu"),
        {400, 300});
    EXPECT_NE(host.description().find("Text(\"▾\""), std::string::npos);
    EXPECT_FALSE(host.frame("price"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("menu"))));
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    ASSERT_TRUE(host.frame("name"));
    EXPECT_GT(host.frame("price")->minY(), host.frame("menu")->maxY());
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("name"))));
    EXPECT_EQ(ran, std::vector<std::string>{"name"});
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("name"));

    ViewHost hidden(menuIndicator(Menu("Sort", {Text("Nothing")}), Visibility::hidden), {400, 300});
    EXPECT_EQ(hidden.description().find("▾"), std::string::npos);

    // A menu picker lists its options the same way.
    Model<int> size(1);
    ViewHost picker(Picker(View(), size.binding(), {{1, Text("One")}, {2, Text("Two")}}).id("picker"), {400, 300});
    tapAt(picker, centerOf(*picker.frame("picker")));
    pumpUntilIdle(picker);
    advanceClock(picker, 1s);
    EXPECT_TRUE(tapAt(picker, centerOf(*picker.frame(1))));
    EXPECT_EQ(size.value.get(), 2);
    pumpUntilIdle(picker);
    advanceClock(picker, 1s);
    EXPECT_FALSE(picker.frame(1));
}

TEST(Controls, ACompactDatePickerOpensItsCalendar)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    using namespace std::chrono;
    Model<system_clock::time_point> when(sys_days{year{2024} / 3 / 5});
    ViewHost host(
        DatePicker(View(), when.binding()).environment<LocaleKey>("en_US").environment<TimeZoneKey>("UTC").id("picker"),
        {500, 500});
    EXPECT_FALSE(host.frame("day-20"));
    tapAt(host, centerOf(*host.frame("date")));
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    ASSERT_TRUE(host.frame("day-20"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("day-20"))));
    EXPECT_EQ(when.value.get(), sys_days{year{2024} / 3 / 20});
    pumpUntilIdle(host);
    EXPECT_NE(host.description().find("Text(\"Mar 20, 2024\""), std::string::npos);
}

TEST(Controls, ANavigationStackFollowsItsPath)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Model<std::vector<std::string>> path(std::vector<std::string>{});
    auto page = [](const std::string& name) {
        return bodyView([name](BodyContext& context) {
            bool presented = context.environment<IsPresentedKey>();
            auto stack = context.environment<NavigationStackKey>();
            return VStack({Text(name + (presented ? " (pushed)" : "")).id("page-" + name),
                              NavigationLink(Text("More").id("more-" + name), name + "+")})
                .navigationTitle(name)
                .toolbar({{ToolbarItem::Placement::trailing, Text("Edit").id("edit-" + name)}});
        });
    };
    ViewHost host(
        NavigationStack(path.binding(), page("Home"), [&](const std::string& name) { return page(name); }), {600, 400});
    pumpUntilIdle(host);
    auto title = [&] {
        std::string d = host.description();
        auto at = d.find("id(\"navigationTitle\")");
        auto text = d.find("Text(\"", at);
        return at == std::string::npos ? std::string() : d.substr(text + 6, d.find('"', text + 6) - text - 6);
    };
    EXPECT_EQ(title(), "Home");
    EXPECT_FALSE(host.frame("navigationBack"));
    EXPECT_TRUE(host.frame("edit-Home"));

    // Push two destinations: one by the path, one by a link on the page.
    path.value = {"Phones"};
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_TRUE(host.frame("page-Phones"));
    EXPECT_NE(host.description().find("Phones (pushed)"), std::string::npos);
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("more-Phones"))));
    EXPECT_EQ(path.value.get(), (std::vector<std::string>{"Phones", "Phones+"}));
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_EQ(title(), "Phones+");
    // The pages below keep their place but take no taps: the top page's link is hit.
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("more-Home"))));
    EXPECT_EQ(path.value.get(), (std::vector<std::string>{"Phones", "Phones+", "Phones++"}));

    // Pop two through the path, then the back control pops the other.
    path.value = {"Phones"};
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_EQ(title(), "Phones");
    EXPECT_FALSE(host.frame("page-Phones+"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("navigationBack"))));
    EXPECT_TRUE(path.value.get().empty());
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_EQ(title(), "Home");
    EXPECT_FALSE(host.frame("navigationBack"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("more-Home"))));
    EXPECT_EQ(path.value.get(), std::vector<std::string>{"Home+"});
}

TEST(Controls, InTwoColumnsTheRootPageStaysBesideThePushedOne)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Model<std::vector<std::string>> path(std::vector<std::string>{});
    auto page = [](const std::string& name, Color color) {
        return VStack({View(color).frame(120, 60).id("block-" + name),
                          NavigationLink(Text("More").id("more-" + name), name + "+")})
            .navigationTitle(name);
    };
    ViewHost host(navigationViewStyle(NavigationStack(path.binding(), page("Home", Color::red()),
                                          [&](const std::string& name) { return page(name, Color::blue()); }),
                      NavigationViewStyle::doubleColumn),
        {900, 500});
    pumpUntilIdle(host);
    const Rect sidebar = *host.frame("navigationSidebar");
    const Rect detail = *host.frame("navigationDetail");
    EXPECT_EQ(sidebar.minX(), 0);
    EXPECT_EQ(sidebar.width(), 320);
    EXPECT_EQ(sidebar.height(), 500);
    EXPECT_EQ(detail.minX(), 321); // past the line between them
    EXPECT_EQ(detail.maxX(), 900);
    EXPECT_TRUE(sidebar.contains(host.frame("block-Home")->origin));

    // A link in the root column shows its page in the other; a second one replaces it there.
    for (const char* expected : {"Home+", "Home+"}) {
        EXPECT_TRUE(tapAt(host, centerOf(*host.frame("more-Home"))));
        pumpUntilIdle(host);
        advanceClock(host, 1s);
        EXPECT_EQ(path.value.get(), std::vector<std::string>{expected});
    }
    const Rect pushed = *host.frame("block-Home+");
    EXPECT_TRUE(detail.contains(pushed.origin)) << pushed.description();
    EXPECT_TRUE(sidebar.contains(host.frame("block-Home")->origin));
    EXPECT_FALSE(host.frame("navigationBack"));
    // Both columns are drawn: the root page's red block beside the pushed page's blue one.
    Bitmap pixels = host.render();
    const Point home = centerOf(*host.frame("block-Home"));
    const Point other = centerOf(pushed);
    EXPECT_TRUE(sameColor(pixels.pixel(static_cast<int>(home.x), static_cast<int>(home.y)), Color::red()));
    EXPECT_TRUE(sameColor(pixels.pixel(static_cast<int>(other.x), static_cast<int>(other.y)), Color::blue()));

    // A link in the pushed column pushes within it, and its back control returns there.
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("more-Home+"))));
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_EQ(path.value.get(), (std::vector<std::string>{"Home+", "Home++"}));
    ASSERT_TRUE(host.frame("navigationBack"));
    EXPECT_TRUE(detail.contains(host.frame("navigationBack")->origin));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("navigationBack"))));
    EXPECT_EQ(path.value.get(), std::vector<std::string>{"Home+"});
}

TEST(Controls, APushedPageCanDismissItselfAndHideTheBar)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Model<std::vector<int>> path(std::vector<int>{1, 2});
    auto page = [](int n) {
        return bodyView([n](BodyContext& context) {
            DismissAction dismiss = context.environment<DismissKey>();
            return Button("Done " + std::to_string(n), [dismiss] { dismiss(); })
                .id("done")
                .navigationBarHidden(n == 2)
                .navigationTitle("Page " + std::to_string(n));
        });
    };
    ViewHost host(NavigationStack(path.binding(), Text("Root"), [&](const int& n) { return page(n); }), {600, 400});
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("navigationTitle"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("done"))));
    EXPECT_EQ(path.value.get(), std::vector<int>{1});
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_TRUE(host.frame("navigationTitle"));
}

TEST(Controls, ADisclosureGroupShowsItsContentWhenExpanded)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Model<bool> open(false);
    ViewHost host(DisclosureGroup(Text("Details").id("label"), open.binding(), Text("Battery: 20 h").id("content"))
                      .frame(300, 200, Alignment::top()),
        {300, 200});
    EXPECT_FALSE(host.frame("content"));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("label"))));
    EXPECT_TRUE(open.value.get());
    pumpUntilIdle(host);
    advanceClock(host, 1s);
    EXPECT_TRUE(host.frame("content"));
    EXPECT_NE(host.description().find("DisclosureGroup(expanded)"), std::string::npos);

    // A style of its own draws the same binding its way.
    struct Plain : DisclosureGroupStyle {
        View makeBody(const DisclosureGroupStyleConfiguration& c, BodyContext&) const override
        {
            return c.isExpanded.get() ? c.content : c.label;
        }
        std::string name() const override { return "Plain"; }
    };
    ViewHost styled(disclosureGroupStyle(
                        DisclosureGroup(Text("Details").id("label"), open.binding(), Text("Battery").id("content")),
                        std::make_shared<Plain>()),
        {300, 200});
    EXPECT_TRUE(styled.frame("content"));
    EXPECT_FALSE(styled.frame("label"));
}

TEST(Controls, TheTintColoursTheActiveParts)
{
    Model<double> level(10);
    ViewHost host(tint(Slider(level.binding(), 0, 10), Color::orange()).frame(300, 40), {300, 40});
    EXPECT_NE(host.displayList().description().find(Color::orange().description()), std::string::npos);
    EXPECT_EQ(host.displayList().description().find(Color::accentColor().description()), std::string::npos);
}

TEST(TextSelection, TheTextsInsideSeeTheSettingAndReadAsSelectable)
{
    auto seen = std::make_shared<std::vector<bool>>();
    const auto probe = [seen](const std::string& name) {
        return bodyView([seen, name](BodyContext& context) {
            seen->push_back(context.environment<TextSelectionKey>());
            return View(Text(name));
        });
    };
    ViewHost host(VStack({textSelection(probe("Version 2.4 (318)"), true), probe("Plain")}), {300, 200});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(*seen, (std::vector<bool>{true, false}));
    const auto tree = host.accessibilityTree();
    std::vector<std::vector<std::string>> traits;
    for (const auto& child : tree.children)
        traits.push_back(child.traits);
    ASSERT_EQ(traits.size(), 2u) << host.description();
    EXPECT_EQ(traits[0], std::vector<std::string>{"isSelectable"});
    EXPECT_TRUE(traits[1].empty());
}

namespace {

// Keeps what the views copied, in order.
struct RecordingClipboard : Clipboard {
    std::vector<std::string> texts;
    void setText(const std::string& text) override { texts.push_back(text); }
};

} // namespace

TEST(TextSelection, ATapSelectsTheWholeTextOnAHighlightAndCtrlCOrTheMenuCopiesIt)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    auto clipboard = std::make_shared<RecordingClipboard>();
    ViewHost host(VStack({textSelection(Text("Version 2.4 (318)").frame(260, 40).id("version"), true),
                      Text("Plain").frame(260, 40).id("plain")})
                      .environment<ClipboardKey>(clipboard),
        {300, 200});
    ASSERT_TRUE(pumpUntilIdle(host));
    const Rect version = *host.frame("version");
    const Point corner{version.origin.x + 3, version.origin.y + 3};
    const Color before = host.render().pixel(static_cast<int>(corner.x), static_cast<int>(corner.y));

    // Ctrl+C before anything is selected copies nothing.
    EXPECT_FALSE(host.keyDown(KeyStroke{"c", false, true}));
    ASSERT_TRUE(tapAt(host, centerOf(version)));
    ASSERT_TRUE(pumpUntilIdle(host));
    const Color selected = host.render().pixel(static_cast<int>(corner.x), static_cast<int>(corner.y));
    EXPECT_FALSE(sameColor(before, selected));
    EXPECT_GT(selected.b, selected.r + 0.1);
    EXPECT_FALSE(host.keyDown(KeyStroke{"x", false, true}));
    EXPECT_TRUE(host.keyDown(KeyStroke{"c", false, true}));
    EXPECT_EQ(clipboard->texts, std::vector<std::string>{"Version 2.4 (318)"});

    // A tap elsewhere takes the selection (and its highlight) away.
    tapAt(host, {150, 190});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(sameColor(before, host.render().pixel(static_cast<int>(corner.x), static_cast<int>(corner.y))));

    // The secondary click offers "Copy", which copies the exact text.
    ASSERT_TRUE(host.secondaryClick(centerOf(version)));
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 1s);
    ASSERT_TRUE(host.frame("copy"));
    ASSERT_TRUE(tapAt(host, centerOf(*host.frame("copy"))));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(clipboard->texts, (std::vector<std::string>{"Version 2.4 (318)", "Version 2.4 (318)"}));

    // A text without the selection offers nothing.
    advanceClock(host, 1s);
    const Point plain = centerOf(*host.frame("plain"));
    EXPECT_FALSE(host.secondaryClick(plain));
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 1s);
    EXPECT_FALSE(host.frame("copy"));
    tapAt(host, plain);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_FALSE(host.keyDown(KeyStroke{"c", false, true}));
    EXPECT_EQ(clipboard->texts.size(), 2u);
}

TEST(TextSelection, TheCopiedTextIsThatOfTheTextsWrittenInsideAndAViewsOwnMenuWins)
{
    EXPECT_EQ(selectableText(VStack({Text("Name"), Text("Version ") + Text("2.4").bold()}).padding(4)), "Name\nVersion 2.4");
    EXPECT_EQ(selectableText(ShapeView(Shape::rectangle())), "");

    auto clipboard = std::make_shared<RecordingClipboard>();
    bool own = false;
    ViewHost host(textSelection(contextMenu(Text("Row").frame(200, 40).id("row"),
                                    {View(Button("Mine", [&] { own = true; })).id("mine")}),
                      true)
                      .environment<ClipboardKey>(clipboard),
        {300, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.secondaryClick(centerOf(*host.frame("row"))));
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 1s);
    EXPECT_TRUE(host.frame("mine"));
    EXPECT_FALSE(host.frame("copy"));
}
