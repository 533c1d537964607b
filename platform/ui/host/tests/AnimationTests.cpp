// Animations on a manual clock: values sampled at chosen times, transitions of views that come
// and go, matched geometry and change reactions.
#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/Toggle.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::bodyView;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;

namespace {

// The opacity of the first layer drawn, 1 when none is.
double firstLayerOpacity(const DisplayList& list)
{
    for (const auto& item : list.items()) {
        if (auto layer = std::get_if<DisplayList::PushLayer>(&item)) {
            return layer->opacity;
        }
    }
    return 1;
}

// A view with one piece of state the test changes from outside.
template <typename T> struct Driven {
    std::optional<State<T>> state;
    View view(T initial, std::function<View(const T&)> make)
    {
        return bodyView([this, initial, make](BodyContext& context) {
            state = context.state<T>(initial);
            return make(**state);
        });
    }
    void set(T value, std::optional<Animation> animation = std::nullopt)
    {
        if (animation) {
            withAnimation(animation, [&] { state->set(value); });
        } else {
            state->set(value);
        }
    }
};

} // namespace

TEST(Animations, AnExplicitAnimationFollowsTheClock)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Driven<double> opacity;
    ViewHost host(
        opacity.view(1.0, [](const double& o) { return View(Color::red()).frame(100, 100).opacity(o); }), {100, 100});
    opacity.set(0, Animation::easeInOut(1));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.isAnimating());
    EXPECT_EQ(firstLayerOpacity(host.displayList()), 1);

    advanceClock(host, 500ms);
    EXPECT_NEAR(firstLayerOpacity(host.displayList()), 0.5, 1e-6);
    EXPECT_TRUE(sameColor(host.render().pixel(50, 50), Color::rgb(1, 0.616, 0.594), 0.02));

    advanceClock(host, 600ms);
    EXPECT_FALSE(host.isAnimating());
    EXPECT_TRUE(host.displayList().isEmpty());

    // Without withAnimation the same change shows at once.
    opacity.set(1);
    pumpUntilIdle(host);
    EXPECT_FALSE(host.isAnimating());
    EXPECT_TRUE(sameColor(host.render().pixel(50, 50), Color::red()));
}

TEST(Animations, AnImplicitAnimationCoversTheChangesInsideIt)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Case {
        const char* name;
        std::function<View(double)> make;
        std::optional<Animation> transaction;
        double widthHalfway;
    };
    auto square = [] { return View(Color::blue()).frame(100, 100).id("square"); };
    const Case cases[] = {
        {"inside", [&](double s) { return square().scaleEffect(s).animation(Animation::linear(1)); }, std::nullopt, 75},
        // The animation modifier covers only what it wraps.
        {"outside", [&](double s) { return square().animation(Animation::linear(1)).scaleEffect(s); }, std::nullopt,
            50},
        // An empty animation switches animation off, even inside withAnimation.
        {"switched off", [&](double s) { return square().scaleEffect(s).animation(std::nullopt); },
            Animation::linear(1), 50},
        {"explicit", [&](double s) { return square().scaleEffect(s); }, Animation::linear(1), 75},
    };
    for (const auto& c : cases) {
        Driven<double> scale;
        ViewHost host(scale.view(1.0, c.make), {100, 100});
        scale.set(0.5, c.transaction);
        pumpUntilIdle(host);
        advanceClock(host, 500ms);
        EXPECT_NEAR(host.presentedFrame("square")->width(), c.widthHalfway, 1e-6) << c.name;
        EXPECT_EQ(host.frame("square")->width(), 100) << c.name; // layout keeps the model's frame
        advanceClock(host, 600ms);
        EXPECT_NEAR(host.presentedFrame("square")->width(), 50, 1e-6) << c.name;
    }
}

TEST(Animations, FramesMoveAndASpringComesToRest)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Driven<bool> moved;
    ViewHost host(moved.view(false,
                      [](const bool& m) {
                          return VStack(HorizontalAlignment::leading, 0,
                              {View(Color::green()).frame(m ? 100 : 20, 20).id("bar"),
                                  View(Color::blue()).frame(50, 50).id("box").offset(m ? 100 : 0, 0)})
                              .frame(200, 200, Alignment::topLeading());
                      }),
        {200, 200});
    Animation spring = Animation::spring({0.4, 1, 0});
    moved.set(true, spring);
    pumpUntilIdle(host);
    advanceClock(host, 100ms);
    double x = host.presentedFrame("box")->minX();
    double width = host.presentedFrame("bar")->width();
    EXPECT_GT(x, 10);
    EXPECT_LT(x, 95);
    EXPECT_GT(width, 28);
    EXPECT_LT(width, 96);
    EXPECT_EQ(host.frame("box")->minX(), 100);

    advanceClock(host, std::chrono::milliseconds(static_cast<int>(spring.totalDuration() * 1000)));
    EXPECT_FALSE(host.isAnimating());
    EXPECT_EQ(host.presentedFrame("box")->minX(), 100);
    EXPECT_EQ(host.presentedFrame("bar")->width(), 100);
}

TEST(Animations, ARemovedViewShowsItsTransitionThenGoes)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    int taps = 0;
    Driven<bool> shown;
    ViewHost host(shown.view(true,
                      [&](const bool& s) {
                          std::vector<View> rows;
                          if (s) {
                              rows.push_back(View(Color::red())
                                                 .frame(100, 50)
                                                 .id("leaving")
                                                 .onTapGesture([&] { ++taps; })
                                                 .transition(Transition::move(Edge::leading)));
                          }
                          rows.push_back(View(Color::blue()).frame(100, 50).id("staying"));
                          return VStack(HorizontalAlignment::leading, 0, rows).frame(200, 200, Alignment::topLeading());
                      }),
        {200, 200});
    shown.set(false, Animation::linear(1));
    pumpUntilIdle(host);
    advanceClock(host, 500ms);
    // Halfway out to the leading edge, still drawn; the view below moves up into its place.
    EXPECT_EQ(host.presentedFrame("leaving"), (Rect{-50, 0, 100, 50}));
    EXPECT_TRUE(sameColor(host.render().pixel(25, 25), Color::red()));
    EXPECT_NEAR(host.presentedFrame("staying")->minY(), 25, 1e-6);
    // A view on its way out takes no taps.
    EXPECT_FALSE(host.tap({25, 10}));

    advanceClock(host, 600ms);
    EXPECT_FALSE(host.frame("leaving"));
    EXPECT_FALSE(host.presentedFrame("leaving"));
    EXPECT_FALSE(sameColor(host.render().pixel(25, 60), Color::red()));
    EXPECT_EQ(host.frame("staying")->minY(), 0);
    EXPECT_EQ(taps, 0);
}

TEST(Animations, InsertionsUseTheTransitionsOwnAnimation)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Case {
        Transition transition;
        std::optional<Animation> transaction;
        Rect halfway; // the presented frame half a second in
    };
    const Rect end{50, 50, 100, 100};
    const Case cases[] = {
        // Its own animation runs without withAnimation.
        {Transition::scale(0).animation(Animation::linear(1)), std::nullopt, {75, 75, 50, 50}},
        {Transition::offset(0, 100).combined(Transition::opacity()), Animation::linear(1), {50, 100, 100, 100}},
        // An empty attached animation inserts at once, even inside withAnimation.
        {Transition::slide().animation(std::nullopt), Animation::linear(1), end},
        // Without any animation there is no transition.
        {Transition::move(Edge::top), std::nullopt, end},
        {Transition::asymmetric(Transition::move(Edge::trailing), Transition::opacity()), Animation::linear(1),
            {100, 50, 100, 100}},
    };
    for (const auto& c : cases) {
        Driven<bool> shown;
        ViewHost host(shown.view(false,
                          [&](const bool& s) {
                              return ZStack(
                                  {s ? View(Color::red()).frame(100, 100).id("card").transition(c.transition) : View()})
                                  .frame(200, 200);
                          }),
            {200, 200});
        shown.set(true, c.transaction);
        pumpUntilIdle(host);
        advanceClock(host, 500ms);
        EXPECT_EQ(host.presentedFrame("card"), c.halfway) << c.transition.description();
        advanceClock(host, 600ms);
        EXPECT_EQ(host.presentedFrame("card"), end) << c.transition.description();
        EXPECT_FALSE(host.isAnimating());
    }
}

TEST(Animations, EachChangeTakesTheAnimationOfItsOwnTransaction)
{
    // A switch set just after it appears, beside a spinner that starts turning for ever as it
    // appears: both changes come in one update, each with its own animation.
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Case {
        const char* name;
        std::optional<Animation> switchAnimation;
        double knobBehindHalfway; // how far the drawn knob is from its place half a second in
    };
    const Case cases[] = {{"without animation", std::nullopt, 0}, {"animated", Animation::linear(1), 10}};
    for (const auto& c : cases) {
        std::optional<State<bool>> isOn;
        ViewHost host(bodyView([&](BodyContext& context) {
            isOn = context.state<bool>(false);
            View toggle = Toggle("Wi-Fi", isOn->binding()).onAppear([&] {
                platform::DispatchQueue::main().async([&] {
                    if (c.switchAnimation) {
                        withAnimation(c.switchAnimation, [&] { isOn->set(true); });
                    } else {
                        isOn->set(true);
                    }
                });
            });
            return VStack({toggle, ProgressView()}).frame(300, 100);
        }),
            {300, 100});
        pumpUntilIdle(host);
        ASSERT_TRUE(**isOn) << c.name;
        const double place = host.frame("knob")->minX();
        advanceClock(host, 500ms);
        EXPECT_NEAR(place - host.presentedFrame("knob")->minX(), c.knobBehindHalfway, 1e-6) << c.name;
        advanceClock(host, 600ms);
        EXPECT_EQ(host.presentedFrame("knob"), host.frame("knob")) << c.name;
        // It stays there while the spinner turns on.
        for (int step = 0; step < 4; ++step) {
            advanceClock(host, 300ms);
            EXPECT_EQ(host.presentedFrame("knob"), host.frame("knob")) << c.name << " step " << step;
        }
        EXPECT_TRUE(host.isAnimating()) << c.name;
    }
}

TEST(Animations, MatchedGeometryMovesAViewFromWhereItsMatchWas)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Namespace ns = Namespace::make();
    Driven<bool> big;
    ViewHost host(
        big.view(false,
            [&](const bool& b) {
                View card = b
                    ? View(Color::red()).frame(200, 200).id("big").matchedGeometryEffect("card", ns)
                    : View(Color::red()).frame(50, 50).id("small").matchedGeometryEffect("card", ns).offset(100, 100);
                return ZStack(Alignment::topLeading(), {card}).frame(300, 300, Alignment::topLeading());
            }),
        {300, 300});
    big.set(true, Animation::linear(1));
    pumpUntilIdle(host);
    advanceClock(host, 500ms);
    EXPECT_EQ(host.presentedFrame("big"), (Rect{50, 50, 125, 125}));
    // The view that left moves towards the new one as it fades.
    EXPECT_EQ(host.presentedFrame("small"), (Rect{50, 50, 125, 125}));
    advanceClock(host, 600ms);
    EXPECT_EQ(host.presentedFrame("big"), (Rect{0, 0, 200, 200}));
    EXPECT_FALSE(host.frame("small"));

    // A view that is not the source takes its source's frame.
    ViewHost pair(
        HStack({View(Color::red()).frame(80, 40).matchedGeometryEffect("tab", ns),
                   View(Color::blue())
                       .id("underline")
                       .matchedGeometryEffect("tab", ns, MatchedGeometryProperties::frame, UnitPoint::center(), false)
                       .frame(10, 10)})
            .frame(200, 100, Alignment::topLeading()),
        {200, 100});
    EXPECT_EQ(pair.frame("underline"), (Rect{0, 0, 80, 40}));
}

TEST(Animations, OnChangeHearsOldAndNewValues)
{
    std::vector<std::pair<int, int>> changes;
    Driven<int> count;
    ViewHost host(count.view(0,
                      [&](const int& c) {
                          return Text(std::to_string(c))
                              .onChange<int>(
                                  c, [&](const int& from, const int& to) { changes.emplace_back(from, to); }, true);
                      }),
        {100, 100});
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 0}}));
    count.set(3);
    pumpUntilIdle(host);
    count.set(3);
    pumpUntilIdle(host);
    count.set(4);
    pumpUntilIdle(host);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 0}, {0, 3}, {3, 4}}));
}
