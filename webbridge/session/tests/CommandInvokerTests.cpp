#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "testsupport/MainLoop.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/session/CommandInvoker.h"
#include "webbridge/session/SKCommand.h"
#include "webbridge/session/Session.h"
#include "webbridge/session/tests/SessionTestSupport.h"

using namespace vitrane::webbridge;
using sessiontest::FakeMessageDelegate;
using sessiontest::RecordingLog;
using Level = Logger::Level;

namespace {

struct Reply {
    std::optional<std::string> result;
    std::optional<std::string> error;
};

using MakeCommand = std::function<std::unique_ptr<Commandable>(CommandCompletion)>;

template <typename Event, typename... Args> MakeCommand make(Args... args)
{
    return [=](CommandCompletion completion) {
        Event event(args...);
        event.onCompletion = std::move(completion);
        return std::make_unique<SKCommand>(std::move(event));
    };
}

const ExitNotificationModel exitModel{"Goodbye", 30};

// Commands run on a real concurrent queue; their answers come back through the main queue, as
// the page's reply channel needs them.
class CommandInvokerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session::shared().stopSession();
        Session::shared().setLogDelegate(log);
    }
    void TearDown() override
    {
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return *unfinishedRuns == 0; }));
        testsupport::drainMainLoop();
        Session::shared().stopSession();
    }

    void queue(
        const std::string& tag, const MakeCommand& makeCommand, CommandInvoker& invoker = CommandInvoker::shared())
    {
        invoker.addCommand(
            makeCommand([this, tag](std::optional<std::string> result, std::optional<std::string> error) {
                platform::DispatchQueue::main().async([this, tag, result, error] {
                    replies[tag].push_back({result, error});
                });
            }));
    }

    void executeOnWorker(CommandInvoker& invoker = CommandInvoker::shared())
    {
        ++*unfinishedRuns;
        workers.async([&invoker, unfinished = unfinishedRuns] {
            invoker.execute().onComplete(foundation::Dispatch::immediate, [unfinished](const auto&) { --*unfinished; });
        });
    }

    // The one reply of the tagged command.
    Reply replyTo(const std::string& tag)
    {
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return replies.contains(tag); })) << tag;
        testsupport::drainMainLoop();
        EXPECT_EQ(replies[tag].size(), 1u) << tag;
        return replies[tag].empty() ? Reply{} : replies[tag].front();
    }

    Reply run(const std::string& tag, const MakeCommand& makeCommand)
    {
        queue(tag, makeCommand);
        executeOnWorker();
        return replyTo(tag);
    }

    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::shared_ptr<FakeMessageDelegate> delegate = std::make_shared<FakeMessageDelegate>();
    platform::DispatchQueue workers = platform::DispatchQueue::concurrent("commands");
    std::map<std::string, std::vector<Reply>> replies;
    std::shared_ptr<std::atomic<int>> unfinishedRuns = std::make_shared<std::atomic<int>>(0);
};

TEST_F(CommandInvokerTest, EveryCommandReachesItsOperationWithItsModelAndAnswers)
{
    QueryDeviceResponseModel device;
    device.serialNumber = "SERIAL-1";
    const std::string deviceReply = serializedString(DataResponseObject(device)).value();
    const TrackActionModel action{"tap", {{"button", "buy"}}};
    const TrackStateModel state{"home", {{"section", "top"}}};
    const StatusBarAnimationModel statusBar{true, StatusBarAnimationModel::AnimationType::fade, 0.5};
    const LaunchAppWithBundleIdModel app{"com.example.app"};
    const LaunchUrlWithPathModel url{"https://example.com/a"};
    const LaunchPageModel page{"Details", true};
    const LocaleInfoModel locale("ar_AE", "/ar");
    const JSONMessageModel other{R"({"action":"resetContent"})"};
    const std::string success = R"({"success":true})";
    const std::string otherReply = serializedString(DataResponseObject(JSONMessageModel{success})).value();
    auto json = [](const auto& model) { return serializedString(model).value(); };

    struct Case {
        std::string name;
        MakeCommand command;
        FakeMessageDelegate::Call call;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"getDeviceInfo", make<QueryDeviceEvent>(), {"didReceiveMessageQueryDevice", "", ""}, deviceReply},
        {"disableAutoRefresh", make<DisableAutoRefreshEvent>(), {"didReceiveMessageDisableAutoRefresh", "", ""},
            success},
        {"trackAction", make<TrackActionEvent>(action), {"didReceiveMessageAnalyticsTrackAction", json(action), ""},
            success},
        {"trackState", make<TrackStateEvent>(state), {"didReceiveMessageAnalyticsTrackState", json(state), ""},
            success},
        {"statusBarAnimation", make<StatusBarAnimationEvent>(statusBar),
            {"didReceiveMessageAnimateStatusBar", json(statusBar), ""}, success},
        {"openAppWithBundleId", make<LaunchAppWithBundleIdEvent>(app),
            {"didReceiveMessageLaunchAppWithBundleId", json(app), ""}, success},
        {"openUrlWithPath", make<LaunchUrlWithPathEvent>(url), {"didReceiveMessageLaunchUrlWithPath", json(url), ""},
            success},
        {"openPage", make<LaunchPageEvent>(page, std::string("3F2504E0-4F89-11D3-9A0C-0305E82C3301")),
            {"didReceiveMessageLaunchPage", json(page), "3F2504E0-4F89-11D3-9A0C-0305E82C3301"}, success},
        {"setLocaleForWebview", make<LocaleInfoEvent>(locale), {"didReceiveMessageSetLocale", json(locale), ""},
            success},
        {"free-form", make<JSONMessageEvent>(other), {"didReceiveMessage", json(other), ""}, otherReply},
        {"registerExitNotification",
            make<ExitNotificationEvent>(exitModel, ExitNotificationEvent::ActionType::register_),
            {"didReceiveMessageExitNotificationRegister", json(exitModel), ""}, success},
        {"clearExitNotification", make<ExitNotificationEvent>(exitModel, ExitNotificationEvent::ActionType::clear),
            {"didReceiveMessageExitNotificationClear", json(exitModel), ""}, success},
    };

    Session::shared().setMessageDelegate(delegate);
    for (const auto& c : cases) {
        const auto calls = delegate->calls().size();
        const Reply reply = run(c.name, c.command);
        EXPECT_EQ(reply.result, c.result) << c.name;
        EXPECT_EQ(reply.error, std::nullopt) << c.name;
        ASSERT_EQ(delegate->calls().size(), calls + 1) << c.name;
        EXPECT_EQ(delegate->calls().back(), c.call) << c.name;
    }
}

TEST_F(CommandInvokerTest, FailuresAndRefusalsReachThePage)
{
    const ErrorObject ownError{"ExampleDomain", 4242, "The shelf is empty.", std::nullopt, std::nullopt};
    const std::string noDelegate = errorReplyText(errorObject(SKErrors::Session::invalidConfiguration())).value();
    ASSERT_EQ(noDelegate,
        R"({"code":102,"message":"The session has either not been configured or the configuration is invalid.","success":false})");

    struct Case {
        std::string name;
        bool withDelegate;
        std::function<void(FakeMessageDelegate&)> arrange;
        MakeCommand command;
        Reply reply;
    };
    const std::vector<Case> cases = {
        {"no delegate", false, {}, make<QueryDeviceEvent>(), {std::nullopt, noDelegate}},
        {"left to the default", true, {}, make<LaunchCameraEvent>(LaunchCameraModel{"kiosk", "front"}),
            {std::nullopt,
                R"({"code":100,"message":"The session has not been configured for: SKSessionMessageDelegate.didReceiveMessageLaunch(camera:) ","success":false})"}},
        {"false flag", true, [](FakeMessageDelegate& d) { d.answer("didReceiveMessageLaunchUrlWithPath", false); },
            make<LaunchUrlWithPathEvent>(LaunchUrlWithPathModel{"/a"}), {R"({"success":false})", std::nullopt}},
        {"own error", true, [&](FakeMessageDelegate& d) { d.fail("didReceiveMessageLaunchAppWithBundleId", ownError); },
            make<LaunchAppWithBundleIdEvent>(LaunchAppWithBundleIdModel{"x"}),
            {std::nullopt, R"({"code":4242,"message":"The shelf is empty.","success":false})"}},
    };
    for (const auto& c : cases) {
        auto fake = std::make_shared<FakeMessageDelegate>();
        if (c.arrange)
            c.arrange(*fake);
        Session::shared().setMessageDelegate(c.withDelegate ? fake : nullptr);
        const Reply reply = run(c.name, c.command);
        EXPECT_EQ(reply.result, c.reply.result) << c.name;
        EXPECT_EQ(reply.error, c.reply.error) << c.name;
    }

    // Without a delegate the reply is logged as missing before the error reply goes out.
    const auto lines = log->lines();
    const std::vector<RecordingLog::Line> expected = {{Level::debug, "Executing event: QueryDeviceEvent"},
        {Level::error, "Failed to serialize event"}, {Level::debug, "Event returning error response: " + noDelegate}};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 3), expected);
}

TEST_F(CommandInvokerTest, BridgeReadyMovesTheStatusWithoutDelegate)
{
    struct Case {
        SKSessionStatus from;
        bool ready;
        SKSessionStatus to;
    };
    const std::vector<Case> cases = {{SKSessionStatus::inactive, true, SKSessionStatus::active},
        {SKSessionStatus::active, false, SKSessionStatus::initialized},
        {SKSessionStatus::initialized, false, SKSessionStatus::initialized},
        {SKSessionStatus::initialized, true, SKSessionStatus::active}};
    int n = 0;
    for (const auto& c : cases) {
        Session::shared().setSessionStatus(c.from);
        const std::string tag = "ready " + std::to_string(n++);
        const Reply reply = run(tag, make<BridgeReadyEvent>(BridgeReadyModel{c.ready}));
        EXPECT_EQ(reply.result, R"({"success":true})") << tag;
        EXPECT_EQ(Session::shared().sessionStatus(), c.to) << tag;
    }
}

TEST_F(CommandInvokerTest, TheDelegateIsReadWhenTheCommandRuns)
{
    queue("late", make<DisableAutoRefreshEvent>());
    Session::shared().setMessageDelegate(delegate);
    executeOnWorker();
    EXPECT_EQ(replyTo("late").result, R"({"success":true})");
}

TEST_F(CommandInvokerTest, ARunTakesTheLastAddedCommandFirst)
{
    Session::shared().setMessageDelegate(delegate);
    CommandInvoker invoker;
    queue("first", make<LaunchUrlWithPathEvent>(LaunchUrlWithPathModel{"/first"}), invoker);
    queue("second", make<LaunchUrlWithPathEvent>(LaunchUrlWithPathModel{"/second"}), invoker);
    executeOnWorker(invoker);
    replyTo("first");
    replyTo("second");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return *unfinishedRuns == 0; }));
    const auto calls = delegate->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].model, R"({"path":"/second"})");
    EXPECT_EQ(calls[1].model, R"({"path":"/first"})");
}

TEST_F(CommandInvokerTest, AnUnansweredOperationHoldsOnlyItsOwnPage)
{
    Session::shared().setMessageDelegate(delegate);
    auto held = delegate->hold("didReceiveMessageAnalyticsTrackAction");
    queue("held", make<TrackActionEvent>(TrackActionModel{"tap", {}}));
    executeOnWorker();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->calls().size() == 1; }));

    queue("other", make<TrackStateEvent>(TrackStateModel{"home", {}}));
    executeOnWorker();
    EXPECT_EQ(replyTo("other").result, R"({"success":true})");
    EXPECT_FALSE(replies.contains("held"));

    held.complete(FakeMessageDelegate::FlagResult::success(true));
    EXPECT_EQ(replyTo("held").result, R"({"success":true})");
}

TEST_F(CommandInvokerTest, ACommandWithoutCompletionStillRunsItsOperation)
{
    Session::shared().setMessageDelegate(delegate);
    CommandInvoker::shared().addCommand(std::make_unique<SKCommand>(LaunchPageEvent(LaunchPageModel{"Quiet", false})));
    executeOnWorker();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->calls().size() == 1; }));
    EXPECT_EQ(delegate->calls().front().operation, "didReceiveMessageLaunchPage");
}

} // namespace
