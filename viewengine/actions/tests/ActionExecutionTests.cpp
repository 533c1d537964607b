#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogCapture.h"
#include "viewengine/actions/Action.h"
#include "viewengine/page/CompositeSettings.h"

using namespace std::chrono_literals;
using namespace vitrane::ui;

namespace {

class ActionExecution : public ::testing::Test {
protected:
    // Moves the manual clock and runs what became due on the main queue.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        testsupport::drainMainLoop();
    }

    // A set-data action whose runs are counted through the store's subject.
    Action countedAction(std::string key, double delay, std::string tag = "")
    {
        Action action;
        action.key = std::move(key);
        action.delay = delay;
        action.cancellationTag = std::move(tag);
        return action;
    }
    std::vector<std::string> runs() { return runs_; }

    Action cancelAction(std::string tag)
    {
        Action action;
        action.action = Action::ActionType::cancelPendingAction;
        action.key = std::move(tag);
        return action;
    }

    platform::ManualClock clock;
    platform::ScopedClock installed{clock};
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<testsupport::FixedContentProvider> provider = testsupport::FixedContentProvider::make();
    std::vector<std::string> runs_;
    platform::AnyCancellable subscription = settings->actionPublisher.sink([this](const StateProperties& message) {
        for (const auto& [key, record] : message)
            runs_.push_back(key);
    });
};

} // namespace

TEST_F(ActionExecution, NoPositiveDelayRunsBeforePerformReturns)
{
    for (const double delay : {0.0, -1.0, std::nan("")}) {
        runs_.clear();
        countedAction("now", delay).perform(settings, provider);
        EXPECT_EQ(runs(), std::vector<std::string>{"now"}) << delay;
    }
}

TEST_F(ActionExecution, DelayedRunWaitsUnderItsIdAndPerformingAgainMovesIt)
{
    testsupport::LogCapture log;
    const auto action = countedAction("later", 0.5);
    action.perform(settings, provider);
    EXPECT_TRUE(Action::pendingActions().contains(action.id));
    advance(300ms);
    action.perform(settings, provider);
    advance(300ms);
    EXPECT_TRUE(runs().empty());
    advance(199ms);
    EXPECT_TRUE(runs().empty());
    advance(1ms);
    EXPECT_EQ(runs(), std::vector<std::string>{"later"});
    EXPECT_FALSE(Action::pendingActions().contains(action.id));
    advance(1000ms);
    EXPECT_EQ(runs().size(), 1u);

    EXPECT_EQ(log.messages(),
        (std::vector<std::string>{"Performing action. Delay: 0.5 sec",
            "Action Scheduled to be executed after 0.5s delay", "Performing action. Delay: 0.5 sec",
            "Pending Action cancelled.", "Action Scheduled to be executed after 0.5s delay",
            "Action performed after 0.5s delay"}));
}

TEST_F(ActionExecution, CancellationGoesByTagAndOnlyForRunsThatWait)
{
    struct Case {
        const char* name;
        std::vector<Action> actions;
        std::vector<std::string> expectedRuns;
    };
    const std::vector<Case> cases = {
        {"a delayed action, then the cancel", {countedAction("A", 1, "t"), cancelAction("t")}, {}},
        {"the cancel, then a delayed action", {cancelAction("t"), countedAction("A", 1, "t")}, {"A"}},
        {"one tag of two",
            {countedAction("intro 1", 1, "intro"), countedAction("menu", 1, "menu"),
                countedAction("intro 2", 1, "intro"), cancelAction("intro")},
            {"menu"}},
        {"an untagged action", {countedAction("untagged", 1), cancelAction("")}, {"untagged"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs_.clear();
        performActions(c.actions, settings, provider);
        advance(1000ms);
        EXPECT_EQ(runs(), c.expectedRuns);
    }
    // A run that has happened is beyond cancelling.
    cancelAction("t").perform(settings, provider);
}

TEST_F(ActionExecution, AbsurdDelaysWaitAYear)
{
    testsupport::LogCapture log;
    for (const double delay : {1e308, std::numeric_limits<double>::infinity()}) {
        runs_.clear();
        countedAction("far", delay).perform(settings, provider);
        advance(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::days(365)) - 1ms);
        EXPECT_TRUE(runs().empty()) << delay;
        advance(1ms);
        EXPECT_EQ(runs(), std::vector<std::string>{"far"}) << delay;
    }
    EXPECT_EQ(log.messages()[1], "Action Scheduled to be executed after 31536000.0s delay");
}

TEST_F(ActionExecution, DisabledAndUnmetActionsOnlyLog)
{
    testsupport::LogCapture log;
    auto disabled = countedAction("x", 0);
    disabled.enabled = false;
    disabled.condition = CompositeCondition::never();
    auto unmet = countedAction("y", 0);
    unmet.condition = CompositeCondition::never();
    performActions({disabled, unmet}, settings, provider);
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Action is Disabled", "Condition not met for the action"}));
}

TEST_F(ActionExecution, SetDataPublishesBeforeItStores)
{
    const auto old = std::make_shared<StateProperty>();
    settings->stateProperties["t"] = old;
    std::shared_ptr<StateProperty> storedWhenSent;
    auto watch = settings->actionPublisher.sink(
        [&](const StateProperties&) { storedWhenSent = settings->stateProperties.at("t"); });
    auto action = countedAction("t", 0);
    action.perform(settings, provider);
    EXPECT_EQ(storedWhenSent, old);
    EXPECT_EQ(settings->stateProperties.at("t"), action.value);
}

TEST_F(ActionExecution, EachKindSendsItsMessage)
{
    std::vector<std::string> sent;
    platform::Cancellables watching;
    settings->scrollToViewPublisher.sink([&](const auto& m) { sent.push_back("scroll " + m.scrollViewKey); })
        .store(watching);
    settings->changeStatePublisher
        .sink([&](const auto& m) { sent.push_back("state " + m.viewKey + " " + m.action.note); })
        .store(watching);
    settings->resetSelectionPublisher.sink([&](const auto& m) { sent.push_back("reset " + m.viewKey); })
        .store(watching);
    settings->clearSelectionPublisher.sink([&](const auto& m) { sent.push_back("clear " + m.viewKey); })
        .store(watching);
    settings->viewPresentationPublisher
        .sink([&](const auto& m) {
            sent.push_back(std::string("present ") + m.viewKey + (m.info.isPresented ? " yes" : ""));
        })
        .store(watching);

    const auto make = [](Action::ActionType kind) {
        Action action;
        action.action = kind;
        action.identifierType = Action::IdentifierType::viewTag;
        action.viewTag = "v";
        action.key = "k";
        action.note = "as performed";
        action.viewPresentationInfo.isPresented = true;
        action.contentActionInfo.propertyName = "env";
        action.changeLocaleActionInfo.propertyBinding = "locale";
        return action;
    };
    using Kind = Action::ActionType;
    for (const auto kind : {Kind::scrollToView, Kind::changeState, Kind::resetSelection, Kind::clearSelection,
             Kind::viewPresentation, Kind::environmentValue, Kind::changeLocale, Kind::windowAction})
        make(kind).perform(settings, provider);

    // A delayed state change carries the action as it was when performed.
    auto delayed = make(Kind::changeState);
    delayed.delay = 1;
    delayed.perform(settings, provider);
    delayed.note = "changed later";
    advance(1000ms);

    EXPECT_EQ(sent,
        (std::vector<std::string>{
            "scroll k", "state v as performed", "reset v", "clear v", "present v yes", "state v as performed"}));
    ASSERT_EQ(provider->log().contentActions.size(), 1u);
    EXPECT_EQ(provider->log().contentActions[0].propertyName, "env");
    ASSERT_EQ(provider->log().localeChanges.size(), 1u);
    EXPECT_EQ(provider->log().localeChanges[0].second, "locale");
    EXPECT_EQ(provider->log().windowActions.size(), 1u);
}
