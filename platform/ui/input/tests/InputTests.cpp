#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::tapAt;

namespace {

// A button-like view: a 200 x 80 capsule-ish rounded rectangle with a tap handler, at (100, 60) in a 400 x 200 window.
View button(int* taps, bool disabled = false)
{
    View label = Text("Buy").foregroundColor(Color::white()).frame(200, 80).background(Color::blue());
    View clipped = label.clipShape(Shape::roundedRectangle(40, RoundedCornerStyle::continuous));
    View tappable = clipped.onTapGesture([taps] { ++*taps; });
    return (disabled ? tappable.disabled() : tappable).frame(400, 200);
}

} // namespace

TEST(Input, TapsReachHandlersInsideTheClipOnly)
{
    int taps = 0;
    ViewHost host(button(&taps), {400, 200});
    EXPECT_TRUE(tapAt(host, {200, 100}));
    EXPECT_TRUE(tapAt(host, {105, 100}));
    EXPECT_EQ(taps, 2);
    // The frame's corner lies outside the rounded clip; outside the button there is nothing at all.
    EXPECT_FALSE(tapAt(host, {102, 62}));
    EXPECT_FALSE(tapAt(host, {298, 138}));
    EXPECT_FALSE(tapAt(host, {50, 100}));
    EXPECT_EQ(taps, 2);

    int disabledTaps = 0;
    ViewHost disabled(button(&disabledTaps, true), {400, 200});
    EXPECT_FALSE(tapAt(disabled, {200, 100}));
    EXPECT_EQ(disabledTaps, 0);

    // Disabling an ancestor reaches every handler below it.
    int inner = 0;
    ViewHost nested(VStack({View(Color::red()).frame(50, 50).onTapGesture([&] { ++inner; })}).disabled(), {50, 50});
    EXPECT_FALSE(tapAt(nested, {25, 25}));
    EXPECT_EQ(inner, 0);
}

TEST(Input, HitTestingFollowsDrawingOrder)
{
    std::vector<std::string> hits;
    auto square = [&](const std::string& name, Color color) {
        return View(color).frame(100, 100).onTapGesture([&hits, name] { hits.push_back(name); });
    };
    struct Case {
        View view;
        std::string expected;
    };
    const Case cases[] = {
        {ZStack({square("back", Color::red()), square("front", Color::blue())}), "front"},
        {ZStack({square("back", Color::red()).zIndex(1), square("front", Color::blue())}), "back"},
        {ZStack({square("back", Color::red()), square("front", Color::blue()).hidden()}), "back"},
        {ZStack({square("back", Color::red()), square("front", Color::blue()).allowsHitTesting(false)}), "back"},
        {ZStack({square("back", Color::red()), square("front", Color::blue()).opacity(0)}), "back"},
        {square("under", Color::red()).overlay(square("over", Color::blue())), "over"},
        // The innermost handler wins over one further out.
        {square("inner", Color::red()).onTapGesture([&hits] { hits.push_back("outer"); }), "inner"},
    };
    for (const auto& c : cases) {
        hits.clear();
        ViewHost host(c.view, {100, 100});
        EXPECT_TRUE(tapAt(host, {50, 50})) << c.view.description();
        EXPECT_EQ(hits, std::vector<std::string>{c.expected}) << c.view.description();
    }
}

TEST(Input, OnlyDrawnContentOrAContentShapeCatchesTaps)
{
    int taps = 0;
    View gapped = VStack(
        HorizontalAlignment::center, 40, {View(Color::red()).frame(100, 20), View(Color::red()).frame(100, 20)});
    ViewHost plain(gapped.onTapGesture([&] { ++taps; }), {100, 80});
    EXPECT_FALSE(tapAt(plain, {50, 40}));
    ViewHost shaped(gapped.contentShape(Shape::rectangle()).onTapGesture([&] { ++taps; }), {100, 80});
    EXPECT_TRUE(tapAt(shaped, {50, 40}));
    EXPECT_EQ(taps, 1);

    // A rotated view is hit where it is drawn.
    int rotated = 0;
    ViewHost turned(View(Color::red())
                        .frame(100, 10)
                        .onTapGesture([&] { ++rotated; })
                        .rotationEffect(Angle::fromDegrees(90))
                        .frame(100, 100),
        {100, 100});
    EXPECT_TRUE(tapAt(turned, {50, 10}));
    EXPECT_FALSE(tapAt(turned, {10, 50}));
    EXPECT_EQ(rotated, 1);
}

TEST(Input, LongPressesDoubleTapsAndTheirTiming)
{
    // Never destroyed: the dispatch timer thread may still look at the clock after the test.
    static platform::ManualClock& clock = *new platform::ManualClock();
    platform::ScopedClock scoped(clock);
    int longPresses = 0, taps = 0, doubleTaps = 0;
    std::vector<bool> pressing;
    View view = HStack(VerticalAlignment::center, 0,
        {
            View(Color::red())
                .frame(100, 100)
                .onTapGesture([&] { ++taps; })
                .onLongPressGesture([&] { ++longPresses; }, 0.5, 10, [&](bool p) { pressing.push_back(p); }),
            View(Color::blue()).frame(100, 100).onTapGesture([&] { ++doubleTaps; }, 2),
        });
    ViewHost host(view, {200, 100});

    // Held long enough: the long press fires, the release is no tap.
    host.pointerDown({50, 50});
    clock.advance(600ms);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return longPresses == 1; }));
    EXPECT_FALSE(host.pointerUp({50, 50}));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(pressing, (std::vector<bool>{true, false}));

    // Released early: a tap, and the long press never fires.
    host.pointerDown({50, 50});
    clock.advance(100ms);
    EXPECT_TRUE(host.pointerUp({50, 50}));
    clock.advance(1s);
    testsupport::drainMainLoop();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(longPresses, 1);

    // Moving too far cancels the long press.
    host.pointerDown({50, 50});
    host.pointerMove({50, 75});
    clock.advance(1s);
    testsupport::drainMainLoop();
    host.pointerUp({50, 75});
    EXPECT_EQ(longPresses, 1);

    // Two taps in quick succession make a double tap; two slow ones do not.
    clock.advance(1s);
    tapAt(host, {150, 50});
    clock.advance(100ms);
    tapAt(host, {150, 50});
    EXPECT_EQ(doubleTaps, 1);
    clock.advance(1s);
    tapAt(host, {150, 50});
    clock.advance(1s);
    tapAt(host, {150, 50});
    EXPECT_EQ(doubleTaps, 1);
}

TEST(Input, DraggingScrollsTheInnermostScrollViewThatCanMove)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    int taps = 0;
    std::vector<int> rows{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<int> columns{0, 1, 2, 3};
    View list = ScrollView(VStack(HorizontalAlignment::leading, 0,
                               {ForEach(
                                   rows, [](int i) { return i; },
                                   [&](int i) {
                                       View row = View(Color::green()).frame(200, 100).onTapGesture([&] { ++taps; });
                                       if (i != 0) {
                                           return row;
                                       }
                                       // The first row scrolls sideways.
                                       return View(
                                           ScrollView(HStack(VerticalAlignment::center, 0,
                                                          {ForEach(
                                                              columns, [](int c) { return 100 + c; },
                                                              [](int) { return View(Color::red()).frame(150, 100); })}),
                                               AxisSet::onlyHorizontal())
                                               .frame(200, 100)
                                               .id("row"));
                                   })}))
                    .id("list");
    ViewHost host(list, {200, 300});

    // A vertical drag over the sideways row moves the outer list, and is no tap.
    host.pointerDown({100, 250});
    host.pointerMove({100, 200});
    host.pointerMove({100, 100});
    EXPECT_FALSE(host.pointerUp({100, 100}));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(host.contentOffset("list"), (Point{0, 150}));

    // Back to the top, then a sideways drag over the first row moves that row only.
    host.setContentOffset("list", {0, 0});
    host.pointerDown({150, 50});
    host.pointerMove({50, 52});
    host.pointerUp({50, 52});
    EXPECT_EQ(host.contentOffset("row"), (Point{100, 0}));
    EXPECT_EQ(host.contentOffset("list"), (Point{0, 0}));
    EXPECT_EQ(host.frame(101)->minX(), 50);

    // A drag past the end stops at the end (the content, pulled on, springs back to it); a tap
    // still taps.
    host.pointerDown({100, 250});
    host.pointerMove({100, -2000});
    host.pointerUp({100, -2000});
    EXPECT_EQ(host.contentOffset("list"), (Point{0, 700}));
    testsupport::ui::advanceClock(host, 1s);
    EXPECT_EQ(host.frame(9)->maxY(), 300);
    EXPECT_TRUE(tapAt(host, {100, 250}));
    EXPECT_EQ(taps, 1);
}

TEST(Input, ASimultaneousTapRunsAlongsideTheGesturesInside)
{
    std::vector<std::string> ran;
    auto record = [&ran](std::string what) { return [&ran, what] { ran.push_back(what); }; };
    // A card: a tappable row and a plain area, both inside a scroll view, the card tappable as a
    // whole without taking the taps from what it holds.
    View card = VStack(HorizontalAlignment::leading, 0,
        {View(Color::red()).frame(200, 100).onTapGesture(record("row")), View(Color::green()).frame(200, 400)})
                    .simultaneousTapGesture(record("card"));
    ViewHost host(ScrollView(card).id("list"), {200, 300});

    EXPECT_TRUE(tapAt(host, {100, 50}));
    EXPECT_EQ(ran, (std::vector<std::string>{"row", "card"}));
    ran.clear();
    EXPECT_TRUE(tapAt(host, {100, 200}));
    EXPECT_EQ(ran, std::vector<std::string>{"card"});
    ran.clear();

    // A drag that scrolls is no tap for either.
    host.pointerDown({100, 250});
    host.pointerMove({100, 150});
    host.pointerUp({100, 150});
    EXPECT_EQ(host.contentOffset("list"), (Point{0, 100}));
    EXPECT_TRUE(ran.empty());
}
