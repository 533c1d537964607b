#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/ContentActionStore.h"
#include "viewengine/properties/CascadeAnimationInfo.h"
#include "viewengine/properties/CustomModalPresentationInfo.h"

using namespace vitrane::ui;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

namespace {

std::vector<std::string> keysOf(const boost::json::value& value)
{
    std::vector<std::string> keys;
    for (const auto& member : value.as_object())
        keys.emplace_back(member.key());
    return keys;
}

// An action equal to `action` but for its fresh identity.
Action withoutIdentity(Action action)
{
    action.id = Action::defaultValue().id;
    return action;
}

} // namespace

TEST(ActionTests, ADefaultActionIsWrittenAsItsIdentityAlone)
{
    const Action action;
    const auto written = encoded(action);
    EXPECT_EQ(keysOf(written), std::vector<std::string>{"id"});
    EXPECT_EQ(written.at("id").as_string(), action.id.uuidString());
    EXPECT_EQ(testsupport::roundTripped(action), action);

    const auto fresh = decoded<Action>("{}");
    EXPECT_EQ(withoutIdentity(fresh), withoutIdentity(Action{}));
    EXPECT_NE(fresh, decoded<Action>("{}"));
    EXPECT_EQ(fresh.value->type, StatePropertyType::data);
    EXPECT_EQ(fresh.scrollToViewInfo.anchor, UnitPointInfo::top);
    EXPECT_TRUE(failsToDecode<Action>("[]"));
}

TEST(ActionTests, BadKeysFallBackOneByOne)
{
    const auto action = decoded<Action>(R"({"action": "jump", "enabled": "yes", "delay": null, "key": "hero",
        "identifierType": "viewTag", "value": {"selection": 2}, "scrollOffsetY": "4",
        "changeStateActionInfo": {"stateChangeType": "toggle"}, "windowActionInfo": 3})");
    EXPECT_EQ(action.action, Action::ActionType::setData);
    EXPECT_TRUE(action.enabled);
    EXPECT_EQ(action.delay, 0);
    EXPECT_EQ(action.key, "hero");
    EXPECT_EQ(action.identifierType, Action::IdentifierType::viewTag);
    EXPECT_EQ(*action.value, StateProperty{});
    EXPECT_EQ(action.scrollOffsetY, std::nullopt);
    EXPECT_EQ(action.changeStateActionInfo.stateChangeType, StateChangeActionInfo::StateChangeType::turnOn);
    EXPECT_EQ(action.windowActionInfo, WindowActionInfo{});
    EXPECT_EQ(action.targetIdentifier(), "");
    EXPECT_EQ(decoded<Action>(R"({"condition": 3})").condition, CompositeCondition::defaultValue());

    EXPECT_EQ(decoded<Action>(R"({"changeStateActionInfo": {"stateChangeType": "Toggle State"}})")
                  .changeStateActionInfo.stateChangeType,
        StateChangeActionInfo::StateChangeType::toggle);
}

TEST(ActionTests, OnlyFieldsThatDifferFromTheDefaultAreWritten)
{
    struct Case {
        void (*change)(Action&);
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {[](Action& a) { a.cancellationTag = "intro"; }, {"id", "cancellationTag"}},
        {[](Action& a) { a.scrollOffsetX = 0; }, {"id", "scrollOffsetX"}},
        {[](Action& a) { a.delay = 1.5; }, {"id", "delay"}},
        {[](Action& a) { a.value = std::make_shared<StateProperty>(); }, {"id"}},
        {[](Action& a) { a.value->selection = 3; }, {"id", "value"}},
        {[](Action& a) { a.windowActionInfo.action = WindowActionInfo::WindowActionKind::present; },
            {"id", "windowActionInfo"}},
        {[](Action& a) {
             a.condition = CompositeCondition::never();
             a.conditionName = "never";
         },
            {"id", "condition", "conditionName"}},
        {[](Action& a) {
             a.action = Action::ActionType::changeLocale;
             a.changeLocaleActionInfo.localeChangeStyle = LocaleChangeStyle::set;
             a.enabled = false;
         },
            {"id", "action", "changeLocaleActionInfo", "enabled"}},
    };
    for (const auto& c : cases) {
        Action action;
        c.change(action);
        EXPECT_EQ(keysOf(encoded(action)), c.keys) << c.keys.back();
        expectRoundTrip(action);
    }
}

TEST(ActionTests, EqualityAndHashingCoverEveryFieldAndTheRecordByValue)
{
    Action a;
    Action b = a;
    EXPECT_EQ(a, b);
    b.note = "changed";
    EXPECT_NE(a, b);

    b = a;
    b.value = std::make_shared<StateProperty>(*a.value);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashValue(), b.hashValue());
    b.value->sliderValue = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(a, b);
    // The same record is equal to itself even when a NaN makes its values unequal.
    const auto same = b;
    EXPECT_EQ(b, same);
    EXPECT_NE(b, withoutIdentity(b));
    EXPECT_TRUE(foundation::coding::encodeValue(b).isFailure());

    EXPECT_EQ(displayName(Action::ActionType::environmentValue), "Environment Value Action");
    EXPECT_EQ(foundation::allCases<Action::ActionType>().size(), 10u);
}

TEST(ActionTests, MessagesReachViewsByTagOrByStateKey)
{
    const std::vector<std::string> tags{"promo", "hero"};
    using Type = Action::IdentifierType;
    EXPECT_TRUE(addressesView(Type::viewTag, "hero", tags, "toggle.A"));
    EXPECT_FALSE(addressesView(Type::viewTag, "toggle.A", tags, "toggle.A"));
    EXPECT_TRUE(addressesView(Type::viewKey, "toggle.A", tags, "toggle.A"));
    EXPECT_FALSE(addressesView(Type::viewKey, "hero", tags, "toggle.A"));
}

TEST(ActionPayloadTests, PayloadsDecodeEmptyObjectsToTheirDefaultsAndWriteEveryKey)
{
    const auto readsEmptyAsDefault = []<typename... T>() { return ((decoded<T>("{}") == T{}) && ...); };
    EXPECT_TRUE((readsEmptyAsDefault.operator()<ChangeLocaleActionInfo, ViewPresentationActionInfo, WindowActionInfo,
                 StateChangeActionInfo, ScrollToViewInfo, ContentAction, ActionData, OffsetProperty, PaddingProperty,
                 FrameProperty, AnimationInfo, CascadeAnimationInfo, CustomModalPresentationInfo>()));

    EXPECT_EQ(decoded<ChangeLocaleActionInfo>("{}"), ChangeLocaleActionInfo{});
    EXPECT_EQ(decoded<ChangeLocaleActionInfo>(R"({"localeChangeStyle": "set"})").localeChangeStyle,
        LocaleChangeStyle::toggle);
    EXPECT_EQ(
        decoded<ChangeLocaleActionInfo>(R"({"localeChangeStyle": "Set"})").localeChangeStyle, LocaleChangeStyle::set);
    EXPECT_EQ(
        encoded(ChangeLocaleActionInfo{}), parsedJson(R"({"localeChangeStyle": "Toggle", "propertyBinding": ""})"));

    EXPECT_EQ(decoded<ViewPresentationActionInfo>("{}"), ViewPresentationActionInfo{});
    EXPECT_EQ(encoded(ViewPresentationActionInfo{true}), parsedJson(R"({"isPresented": true})"));

    EXPECT_EQ(decoded<WindowActionInfo>(R"({"action": "Present", "windowDataID": "not-a-uuid"})"), WindowActionInfo{});
    EXPECT_EQ(encoded(WindowActionInfo{}), parsedJson(R"({"action": null, "windowDataID": null})"));
    const auto id = foundation::UUID::random();
    const WindowActionInfo window{WindowActionInfo::WindowActionKind::dismiss, id};
    EXPECT_EQ(encoded(window).at("windowDataID").as_string(), id.uuidString());
    expectRoundTrip(window);
    EXPECT_EQ(notificationName(WindowActionInfo::WindowActionKind::present), "presentWindow");

    EXPECT_EQ(encoded(StateChangeActionInfo{}), parsedJson(R"({"stateChangeType": "Turn On / Expand"})"));
    const StateChangeActionInfo toggle{StateChangeActionInfo::StateChangeType::toggle};
    EXPECT_TRUE(toggle.applied(false));
    EXPECT_FALSE(toggle.applied(true));
    EXPECT_TRUE(StateChangeActionInfo{}.applied(true));

    const auto scroll = decoded<ScrollToViewInfo>(R"({"scrollToViewId": "hero", "anchor": "Center"})");
    EXPECT_EQ(scroll, (ScrollToViewInfo{"hero", UnitPointInfo::top, {}}));
    EXPECT_EQ(keysOf(encoded(scroll)), (std::vector<std::string>{"scrollToViewId", "anchor", "animationInfo"}));
    expectRoundTrip(ScrollToViewInfo{"hero", UnitPointInfo::bottomLeading, {}});
}

TEST(ContentActionTests, ReadLenientlyWrittenSparsely)
{
    EXPECT_EQ(decoded<ContentAction>("{}"), ContentAction{});
    const auto named = decoded<ContentAction>(
        R"({"type": "set", "propertyName": "size", "shouldNotifySubscribers": "no", "collectionBindings": ["a", 1]})");
    ContentAction expected;
    expected.propertyName = "size";
    EXPECT_EQ(named, expected);

    EXPECT_EQ(encoded(ContentAction{}), parsedJson("{}"));
    ContentAction quiet;
    quiet.shouldNotifySubscribers = false;
    EXPECT_EQ(encoded(quiet), parsedJson(R"({"shouldNotifySubscribers": false})"));
    ContentAction full{ContentAction::ActionType::clearEnvironmentValue,
        ContentAction::ContentType::publishedCollection, "sizes", "content.sizes", ContentAction::BindingType::link,
        {"s", "m"}, false};
    EXPECT_EQ(keysOf(encoded(full)).size(), 7u);
    expectRoundTrip(full);
    EXPECT_EQ(displayName(ContentAction::ActionType::setDefaultEnvironmentValue), "Set Default Environment Value");
}

TEST(ContentActionTests, TheStoreAnnouncesEveryWriteAndReportsIt)
{
    int announcements = 0;
    std::vector<std::size_t> reported;
    ContentActionStore store(std::nullopt, [&](const auto& actions) { reported.push_back(actions.size()); });
    auto token = store.objectWillChange().sink([&](const auto&) { ++announcements; });

    store.addAction(ContentAction::ActionType::clearEnvironmentValue);
    store.addAction(ContentAction::ActionType::clearEnvironmentValue);
    ASSERT_EQ(store.actions().size(), 2u);
    EXPECT_TRUE(store.actions()[0].shouldNotifySubscribers);
    store.removeAction(store.actions()[0]);
    EXPECT_EQ(store.actions().size(), 1u);
    store.removeAction(ContentAction{});
    EXPECT_EQ(announcements, 3);
    EXPECT_EQ(reported, (std::vector<std::size_t>{1, 2, 1}));

    ContentActionStore read;
    ASSERT_TRUE(foundation::coding::decodeInto(R"({"actions": [{"propertyName": "a"}, {}]})", read).isSuccess());
    EXPECT_EQ(read.actions().size(), 2u);
    EXPECT_EQ(encoded(read), parsedJson(R"({"actions": [{"propertyName": "a"}, {}]})"));
    for (const char* text : {R"({"actions": 3})", "{}", R"({"actions": [{}, 4]})"}) {
        ContentActionStore store;
        ASSERT_TRUE(foundation::coding::decodeInto(text, store).isSuccess()) << text;
        EXPECT_TRUE(store.actions().empty()) << text;
    }
    EXPECT_EQ(encoded(ContentActionStore{}), parsedJson(R"({"actions": []})"));

    ContentActionStore reversed({{read.actions()[1], read.actions()[0]}});
    EXPECT_FALSE(reversed == read);
}

TEST(CustomModalPresentationTests, EachListFallsBackOnItsOwn)
{
    const auto both = decoded<CustomModalPresentationInfo>(R"({"presentActions": [{"key": "a"}, {"key": "b"}]})");
    ASSERT_EQ(both.presentActions.size(), 2u);
    EXPECT_EQ(both.presentActions[1].key, "b");
    EXPECT_TRUE(both.dismissActions.empty());

    const auto partly
        = decoded<CustomModalPresentationInfo>(R"({"presentActions": [{"key": "a"}, 3], "dismissActions": [{}]})");
    EXPECT_TRUE(partly.presentActions.empty());
    EXPECT_EQ(partly.dismissActions.size(), 1u);

    EXPECT_EQ(encoded(CustomModalPresentationInfo::defaultValue()),
        parsedJson(R"({"presentActions": [], "dismissActions": []})"));
    auto swapped = both;
    std::swap(swapped.presentActions[0], swapped.presentActions[1]);
    EXPECT_NE(swapped, both);
    EXPECT_EQ(testsupport::roundTripped(both), both);
}
