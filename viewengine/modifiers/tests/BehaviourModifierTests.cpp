// The modifiers that add behaviour without changing the look: identity and transitions, taps,
// appearance events and the listeners of the page's requests.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewengine/page/NavigationStackState.h"

#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/AppearanceEventModifiers.h"
#include "viewengine/modifiers/GestureModifiers.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/modifiers/TransitionModifiers.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/ImageOptions.h"
#include "viewengine/properties/TransitionInfo.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using platform::ui::Animation;
using platform::ui::Color;
using platform::ui::Transition;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::tapAt;

namespace {

std::shared_ptr<ContentProvider> provider()
{
    return std::make_shared<testsupport::FixedContentProvider>();
}

std::shared_ptr<ViewData> node(ViewType kind = ViewType::text)
{
    return std::make_shared<ViewData>(kind);
}

// An action whose run is heard on the page's change-state requests under `key`.
Action changeState(std::string key)
{
    Action action;
    action.action = Action::ActionType::changeState;
    action.key = std::move(key);
    return action;
}

// The keys of the change-state requests the page sends, in order.
struct Heard {
    explicit Heard(const std::shared_ptr<CompositeSettings>& settings)
        : subscription(settings->changeStatePublisher.sink(
            [this](const CompositeSettings::ChangeStateMessage& message) { keys.push_back(message.viewKey); }))
    {
    }
    std::vector<std::string> keys;
    platform::AnyCancellable subscription;
};

UserEvent userEvent(UserEventTrigger trigger, std::string name)
{
    UserEvent event;
    event.eventTrigger = trigger;
    event.setEventName(std::move(name));
    return event;
}

std::shared_ptr<ViewData> variationOf(
    const std::shared_ptr<ViewData>& data, const Condition& condition, const std::function<void(ViewData&)>& change)
{
    auto varied = std::make_shared<ViewData>();
    change(*varied);
    data->setVariations({ViewDataVariation("varied", condition, varied)});
    return data;
}

// The host's tracker: the names of the events it is handed.
class NameTracker final : public EventTracker {
public:
    void track(const Event& event) override { names.emplace_back(event.eventName()); }
    std::vector<std::string> names;
};

class BehaviourModifiers : public ::testing::Test {
protected:
    BehaviourModifiers() { AnalyticsStub::shared().setTracker(tracker); }
    ~BehaviourModifiers() override { AnalyticsStub::shared().setTracker(nullptr); }

    std::shared_ptr<NameTracker> tracker = std::make_shared<NameTracker>();
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
};

template <typename Modifier> View applied(const Modifier& modifier, const View& content)
{
    return modifier.isApplicable() ? modifier.body(content) : content;
}

} // namespace

TEST_F(BehaviourModifiers, TransitionsFollowTheResolvedList)
{
    auto info = [](TransitionType type, AnimationInfo::AnimationType animation) {
        NonAsymmetricTransitionInfo one;
        one.transitionType = type;
        one.animation.animationType = animation;
        one.scale = 0.5;
        one.anchor = UnitPointInfo::zero;
        TransitionInfo entry;
        entry.nonAsymmetricTransitionInfo = one;
        return entry;
    };
    using A = AnimationInfo::AnimationType;
    auto easeIn = info(TransitionType::opacity, A::easeIn);
    easeIn.nonAsymmetricTransitionInfo.animation.duration = 0.3;
    auto asymmetric = info(TransitionType::scale, A::none);
    asymmetric.isAsymmetric = true;
    asymmetric.insertion.transitionType = TransitionType::move;
    asymmetric.insertion.edgeType = EdgeType::leading;
    asymmetric.removal.transitionType = TransitionType::opacity;
    struct Case {
        std::vector<TransitionInfo> transitions;
        std::optional<Transition> expected;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{info(TransitionType::opacity, A::inherited)}, Transition::opacity()},
        {{info(TransitionType::opacity, A::none)}, Transition::opacity().animation(std::nullopt)},
        {{easeIn}, Transition::opacity().animation(Animation::easeIn(0.3))},
        {{asymmetric}, Transition::asymmetric(Transition::move(platform::ui::Edge::leading), Transition::opacity())},
        {{info(TransitionType::slide, A::inherited), info(TransitionType::opacity, A::inherited)},
            Transition::slide().combined(Transition::opacity())},
        {{info(TransitionType::scale, A::inherited)}, Transition::scale(0.5, platform::ui::UnitPoint{0, 0})},
    };
    for (const auto& c : cases) {
        auto data = node();
        data->setTransitions(c.transitions);
        const TransitionModifier modifier(data, provider());
        EXPECT_EQ(modifier.isApplicable(), c.expected.has_value());
        EXPECT_EQ(modifier.transition(), c.expected);
    }

    // A holding variation's list replaces the node's own.
    auto data = variationOf(node(), Condition::any(),
        [&](ViewData& varied) { varied.setTransitions({info(TransitionType::slide, A::inherited)}); });
    data->setTransitions({info(TransitionType::opacity, A::inherited)});
    EXPECT_EQ(TransitionModifier(data, provider()).transition(), Transition::slide());
}

TEST_F(BehaviourModifiers, ARemovedViewLeavesWithItsNodesTransition)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    NonAsymmetricTransitionInfo offset;
    offset.transitionType = TransitionType::offset;
    offset.offsetX = 100;
    offset.animation.animationType = AnimationInfo::AnimationType::linear;
    offset.animation.duration = 1;
    TransitionInfo entry;
    entry.nonAsymmetricTransitionInfo = offset;
    auto data = node();
    data->setTransitions({entry});

    std::optional<platform::ui::State<bool>> shown;
    ViewHost host(testsupport::ui::bodyView([&](platform::ui::BodyContext& context) {
        shown = context.state<bool>(true);
        const View card = View(Color::red()).frame(100, 100).id("card");
        return platform::ui::ZStack({**shown ? applied(TransitionModifier(data, provider()), card) : View()})
            .frame(200, 200);
    }),
        {200, 200});
    ASSERT_TRUE(host.presentedFrame("card"));

    // No withAnimation: the transition's own animation carries the removal.
    shown->set(false);
    testsupport::ui::pumpUntilIdle(host);
    ASSERT_TRUE(host.presentedFrame("card"));
    const auto start = *host.presentedFrame("card");
    testsupport::ui::advanceClock(host, 500ms);
    ASSERT_TRUE(host.presentedFrame("card"));
    EXPECT_NEAR(host.presentedFrame("card")->minX(), start.minX() + 50, 1e-6);
    EXPECT_EQ(host.presentedFrame("card")->minY(), start.minY());
    testsupport::ui::advanceClock(host, 600ms);
    EXPECT_FALSE(host.presentedFrame("card"));
}

TEST_F(BehaviourModifiers, IdentityAndMatchedGeometryComeFromTheResolvedNode)
{
    const auto idOf = [](const std::shared_ptr<ViewData>& data) -> std::optional<std::string> {
        const ViewIdModifier modifier(data, provider());
        if (!modifier.isApplicable())
            return std::nullopt;
        const View view = modifier.body(View(Color::red()));
        return view.node()
            .as<platform::ui::ModifiedPayload>()
            .modifier.as<platform::ui::IdModifier>()
            ->id.description();
    };
    auto own = node();
    EXPECT_EQ(idOf(own), std::nullopt);
    own->setViewId("hero");
    EXPECT_EQ(idOf(own), platform::ui::ViewId("hero").description());
    variationOf(own, Condition::any(), [](ViewData& varied) { varied.setViewId("other"); });
    EXPECT_EQ(idOf(own), platform::ui::ViewId("other").description());
    variationOf(own, Condition::any(), [](ViewData&) {});
    EXPECT_EQ(idOf(own), platform::ui::ViewId("hero").description());

    auto matched = node();
    EXPECT_FALSE(NamespaceModifier(settings, matched, provider()).isApplicable());
    matched->setNamespaceID("phone");
    const NamespaceModifier modifier(settings, matched, provider());
    ASSERT_TRUE(modifier.isApplicable());
    const auto effect = [&]() -> std::optional<platform::ui::MatchedGeometryModifier> {
        const View view = modifier.body(View(Color::red()));
        if (view.node().kind != platform::ui::ViewKind::modified)
            return std::nullopt;
        const auto* m
            = view.node().as<platform::ui::ModifiedPayload>().modifier.as<platform::ui::MatchedGeometryModifier>();
        return m ? std::optional(*m) : std::nullopt;
    };
    EXPECT_FALSE(effect()); // no namespace on the page
    settings->setNamespace(std::string("not the runtime's"));
    EXPECT_FALSE(effect());
    const auto ns = platform::ui::Namespace::make();
    settings->setNamespace(ns);
    ASSERT_TRUE(effect());
    EXPECT_EQ(effect()->id, platform::ui::ViewId("phone"));
    EXPECT_EQ(effect()->ns, ns);
    EXPECT_EQ(effect()->properties, platform::ui::MatchedGeometryProperties::frame);
    EXPECT_TRUE(effect()->isSource);
    EXPECT_EQ(effect()->anchor, platform::ui::UnitPoint::center());
    matched->setMatchedGeometryProperties({MatchedGeometryProperty::size});
    EXPECT_EQ(effect()->properties, platform::ui::MatchedGeometryProperties::size);
}

TEST_F(BehaviourModifiers, ATapRunsTheActionsResolvedAtThatMomentAlongsideButtonsInside)
{
    Heard heard(settings);
    auto data = node();
    data->setActions({changeState("first"), changeState("second")});
    bool buttonRan = false;
    const View content = platform::ui::VStack({View(Color::red()).frame(200, 100),
        platform::ui::Button(platform::ui::Text("Buy").frame(200, 100), [&] { buttonRan = true; })});
    ViewHost host(
        applied(GestureForDataModifier(settings, data, provider(), false), content).frame(200, 300), {200, 300});

    EXPECT_TRUE(tapAt(host, {100, 50}));
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"first", "second"}));

    // A tap on the button runs it and the node's actions.
    heard.keys.clear();
    EXPECT_TRUE(tapAt(host, {100, 250}));
    EXPECT_TRUE(buttonRan);
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"first", "second"}));

    // A variation that holds by the time of the tap decides.
    heard.keys.clear();
    variationOf(data, Condition::any(), [](ViewData& varied) { varied.setActions({changeState("varied")}); });
    EXPECT_TRUE(tapAt(host, {100, 50}));
    EXPECT_EQ(heard.keys, std::vector<std::string>{"varied"});
}

TEST_F(BehaviourModifiers, TheGestureStaysOffNodesThatHandleTheirOwnTaps)
{
    struct Case {
        const char* name;
        std::shared_ptr<ViewData> data;
        bool applies;
    };
    auto withActions = [](std::shared_ptr<ViewData> data) {
        data->setActions({changeState("k")});
        return data;
    };
    auto modal = withActions(node(ViewType::button));
    modal->setShowModal(true);
    auto varied
        = variationOf(node(), Condition::any(), [](ViewData& varied) { varied.setActions({changeState("v")}); });
    auto notHolding
        = variationOf(node(), Condition::never(), [](ViewData& varied) { varied.setActions({changeState("v")}); });
    const Case cases[] = {
        {"text", withActions(node()), true},
        {"no actions", node(), false},
        {"picker", withActions(node(ViewType::picker)), false},
        {"plain button", withActions(node(ViewType::button)), false},
        {"modal button", modal, true},
        {"actions of a holding variation", varied, true},
        {"actions of a variation that does not hold", notHolding, false},
    };
    for (const auto& c : cases) {
        for (bool inMenu : {false, true})
            EXPECT_EQ(GestureForDataModifier(settings, c.data, provider(), inMenu).isApplicable(), c.applies) << c.name;
    }
}

TEST_F(BehaviourModifiers, TheEscapeGestureRunsTheActionsOfTheNodeItNamesExactly)
{
    Heard heard(settings);
    auto data = node();
    data->setActions({changeState("escaped")});
    ViewHost host(applied(GestureForDataModifier(settings, data, provider(), false), View(Color::red())), {100, 100});
    testsupport::ui::pumpUntilIdle(host);

    std::string upper = data->statePropertyKey();
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, data->statePropertyKey());
    settings->axEscapeGesturePublisher.send(upper);
    settings->axEscapeGesturePublisher.send(node()->statePropertyKey());
    settings->axEscapeGesturePublisher.send(data->statePropertyKey());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !heard.keys.empty(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(heard.keys, std::vector<std::string>{"escaped"});
}

TEST_F(BehaviourModifiers, ATapRecordsTheFirstTappedEventOnly)
{
    auto data = node();
    data->setUserEvents({userEvent(UserEventTrigger::appeared, "shown"), userEvent(UserEventTrigger::tapped, "A"),
        userEvent(UserEventTrigger::tapped, "B")});
    ViewHost host(applied(TapUserEventModifier(data, provider()), View(Color::red())), {100, 100});
    EXPECT_TRUE(tapAt(host, {50, 50}));
    EXPECT_TRUE(tapAt(host, {50, 50}));
    EXPECT_EQ(tracker->names, (std::vector<std::string>{"A", "A"}));

    auto button = node(ViewType::button);
    button->setUserEvents({userEvent(UserEventTrigger::tapped, "A")});
    EXPECT_FALSE(TapUserEventModifier(button, provider()).isApplicable());
    auto appearedOnly = node();
    appearedOnly->setUserEvents({userEvent(UserEventTrigger::appeared, "shown")});
    EXPECT_FALSE(TapUserEventModifier(appearedOnly, provider()).isApplicable());
}

TEST_F(BehaviourModifiers, AppearDisappearAndSessionResetRunTheirLists)
{
    Heard heard(settings);
    auto data = node();
    data->setOnAppearActions({changeState("appear 1"), changeState("appear 2")});
    data->setOnDisappearActions({changeState("disappear")});
    data->setOnSessionResetActions({changeState("reset")});
    const auto modified = [&](View content) {
        content = applied(OnAppearEventModifier(settings, data, provider()), content);
        content = applied(OnDisappearEventModifier(settings, data, provider()), content);
        return applied(OnSessionResetEventModifier(settings, data, provider()), content);
    };
    std::optional<platform::ui::State<bool>> shown;
    ViewHost host(testsupport::ui::bodyView([&](platform::ui::BodyContext& context) {
        shown = context.state<bool>(true);
        return **shown ? modified(View(Color::red())) : View(Color::blue());
    }),
        {100, 100});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return heard.keys.size() == 2; }));
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"appear 1", "appear 2"}));

    heard.keys.clear();
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.post(std::string(userSessionResetNotification));
    centre.post(std::string(userSessionResetNotification), platform::AnyObject(settings));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return heard.keys.size() == 2; }));
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"reset", "reset"}));

    // Gone, then back: the disappear list once, the appear list again; resets while gone are lost.
    heard.keys.clear();
    shown->set(false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return heard.keys.size() == 1; }));
    centre.post(std::string(userSessionResetNotification));
    shown->set(true);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return heard.keys.size() == 3; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"disappear", "appear 1", "appear 2"}));

    // An empty list applies while a holding variation supplies one.
    auto empty = node();
    EXPECT_FALSE(OnAppearEventModifier(settings, empty, provider()).isApplicable());
    variationOf(empty, Condition::any(), [](ViewData& varied) { varied.setOnAppearActions({changeState("v")}); });
    EXPECT_TRUE(OnAppearEventModifier(settings, empty, provider()).isApplicable());
}

TEST_F(BehaviourModifiers, TheScrollEventIsRecordedOnceBelowTheThreshold)
{
    auto data = node();
    data->setUserEvents({userEvent(UserEventTrigger::tapped, "tap"), userEvent(UserEventTrigger::scrolled, "A"),
        userEvent(UserEventTrigger::scrolled, "B")});
    data->modifyAnimationInfo([](AnimationInfo& info) { info.scrollFromBottomThreshold = 100; });
    const UserEventOnScrollModifier modifier(settings, data, provider());
    ASSERT_TRUE(modifier.isApplicable());

    // Each check on a fresh flag, and the checks that follow on it.
    struct Case {
        std::vector<double> ys;
        std::vector<std::string> recorded;
        bool finalFlag;
    };
    const Case cases[] = {
        {{300}, {"A"}, true},
        {{105}, {"A"}, true},
        {{100}, {}, false},
        {{40}, {}, false},
        {{300, 300, 105}, {"A"}, true},
    };
    for (const auto& c : cases) {
        tracker->names.clear();
        bool flag = false;
        std::optional<std::optional<Animation>> animated;
        const platform::ui::Binding<bool> binding([&] { return flag; },
            [&](bool value) {
                flag = value;
                animated = platform::ui::currentTransactionAnimation();
            });
        for (double y : c.ys)
            modifier.checkPosition(y, binding);
        EXPECT_EQ(tracker->names, c.recorded) << c.ys.front();
        EXPECT_EQ(flag, c.finalFlag) << c.ys.front();
        // The band just below the threshold appears animated.
        if (c.ys.size() == 1 && c.finalFlag) {
            EXPECT_EQ(animated.has_value(), c.ys.front() < 110) << c.ys.front();
        }
    }

    // Interactive: never.
    data->modifyAnimationInfo([](AnimationInfo& info) { info.scrollFromBottomIsInteractive = true; });
    bool flag = false;
    modifier.checkPosition(300, platform::ui::Binding<bool>([&] { return flag; }, [&](bool v) { flag = v; }));
    EXPECT_FALSE(flag);

    auto none = node();
    none->setUserEvents({userEvent(UserEventTrigger::tapped, "tap")});
    EXPECT_FALSE(UserEventOnScrollModifier(settings, none, provider()).isApplicable());
}

TEST_F(BehaviourModifiers, ScrollingANodeIntoPlaceRecordsItsEventOnceAndKeepsItsTaps)
{
    auto data = node();
    data->setUserEvents({userEvent(UserEventTrigger::scrolled, "seen")});
    // Far down at first: the node, 400 points down the list, lies above this threshold.
    data->modifyAnimationInfo([](AnimationInfo& info) { info.scrollFromBottomThreshold = 1000; });
    int taps = 0;
    const View watched = applied(UserEventOnScrollModifier(settings, data, provider()),
        View(Color::red()).frame(200, 100).onTapGesture([&] { ++taps; }));
    const View list = platform::ui::ScrollView(
        platform::ui::VStack(platform::ui::HorizontalAlignment::leading, 0,
            {View(Color::green()).frame(200, 400), watched.id("watched"), View(Color::green()).frame(200, 400)}))
                          .id("list");
    ViewHost host(list, {200, 300});
    testsupport::ui::pumpUntilIdle(host);
    testsupport::drainMainLoop();
    EXPECT_TRUE(tracker->names.empty());

    // The threshold is read at each check: the next move of the view records.
    data->modifyAnimationInfo([](AnimationInfo& info) { info.scrollFromBottomThreshold = 150; });
    host.pointerDown({100, 250});
    host.pointerMove({100, 150});
    host.pointerMove({100, 50});
    host.pointerUp({100, 50});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !tracker->names.empty(); }));
    EXPECT_EQ(host.frame("watched")->minY(), 200);

    // Further moves, below the threshold or not, record nothing more.
    host.setContentOffset("list", {0, 100});
    testsupport::ui::pumpUntilIdle(host);
    host.setContentOffset("list", {0, 300});
    testsupport::ui::pumpUntilIdle(host);
    testsupport::drainMainLoop();
    EXPECT_EQ(tracker->names, std::vector<std::string>{"seen"});

    // The overlay takes no taps from the view (now at y 100 to 200).
    EXPECT_TRUE(tapAt(host, {100, 150}));
    EXPECT_EQ(taps, 1);
}

TEST_F(BehaviourModifiers, RequestsReachTheNodesTheyTarget)
{
    std::map<std::string, bool> states;
    std::map<std::string, std::vector<std::optional<std::optional<Animation>>>> transactions;
    std::map<std::string, std::vector<bool>> presented;
    std::map<std::string, int> resets, hostEvents;
    auto menu = node();
    menu->setViewTags({"menu"});
    auto alsoMenu = node();
    alsoMenu->setViewTags({"side", "menu"});
    auto other = node(ViewType::localWebView);
    other->setViewTags({"other"});
    auto remote = node(ViewType::remoteWebView);
    const std::vector<std::pair<std::string, std::shared_ptr<ViewData>>> nodes
        = {{"menu", menu}, {"alsoMenu", alsoMenu}, {"other", other}, {"remote", remote}};
    std::vector<View> views;
    for (const auto& [name, data] : nodes) {
        const std::string n = name;
        states[n] = false;
        View view = platform::ui::Text(n);
        view = stateChangeActions(view, data,
            platform::ui::Binding<bool>([&states, n] { return states[n]; },
                [&states, &transactions, n](bool value) {
                    states[n] = value;
                    transactions[n].push_back(platform::ui::currentTransactionAnimation());
                }));
        view = viewPresentation(view, data, [&presented, n](bool value) { presented[n].push_back(value); });
        view = resetSelection(view, data, [&resets, n] { ++resets[n]; });
        view = webViewHostEvents(view, data, [&hostEvents, n](WebViewHostEvent) { ++hostEvents[n]; });
        views.push_back(view);
    }
    ViewHost host(platform::ui::VStack(views).environment<CompositeSettingsKey>(settings), {200, 200});
    testsupport::ui::pumpUntilIdle(host);

    const auto deliver = [](auto&& send) {
        send();
        testsupport::drainMainLoop();
    };
    auto toggle = changeState("menu");
    toggle.identifierType = Action::IdentifierType::viewTag;
    toggle.changeStateActionInfo.stateChangeType = StateChangeActionInfo::StateChangeType::toggle;
    deliver([&] { settings->changeStatePublisher.send({"menu", toggle}); });
    EXPECT_EQ(
        states, (std::map<std::string, bool>{{"menu", true}, {"alsoMenu", true}, {"other", false}, {"remote", false}}));
    EXPECT_FALSE(transactions["menu"].back().has_value()); // inherited: written as the change comes

    toggle.value = std::make_shared<StateProperty>();
    toggle.value->animationInfo.animationType = AnimationInfo::AnimationType::easeIn;
    deliver([&] { settings->changeStatePublisher.send({"menu", toggle}); });
    EXPECT_FALSE(states["menu"]);
    EXPECT_FALSE(states["alsoMenu"]);
    ASSERT_TRUE(transactions["menu"].back().has_value());
    EXPECT_EQ(*transactions["menu"].back(), Animation::easeIn());

    auto turnOn = changeState(other->statePropertyKey());
    deliver([&] { settings->changeStatePublisher.send({other->statePropertyKey(), turnOn}); });
    deliver([&] { settings->changeStatePublisher.send({other->statePropertyKey(), turnOn}); });
    EXPECT_EQ(states,
        (std::map<std::string, bool>{{"menu", false}, {"alsoMenu", false}, {"other", true}, {"remote", false}}));

    // A tag sent as a key misses.
    ViewPresentationActionInfo dismiss;
    dismiss.isPresented = false;
    deliver([&] { settings->viewPresentationPublisher.send({"menu", Action::IdentifierType::viewKey, dismiss}); });
    deliver([&] {
        settings->viewPresentationPublisher.send({menu->statePropertyKey(), Action::IdentifierType::viewKey, dismiss});
    });
    EXPECT_EQ(presented, (std::map<std::string, std::vector<bool>>{{"menu", {false}}}));
    deliver([&] { settings->resetSelectionPublisher.send({"other", Action::IdentifierType::viewTag}); });
    EXPECT_EQ(resets, (std::map<std::string, int>{{"other", 1}}));

    // Host events go to every local web view, whatever the key.
    deliver([&] {
        settings->webViewHostEventPublisher.send({"anything", WebViewHostEvent::accessibilitySettingsChanged});
    });
    EXPECT_EQ(hostEvents, (std::map<std::string, int>{{"other", 1}}));
}
