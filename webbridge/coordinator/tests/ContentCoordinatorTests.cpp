#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/json/value.hpp>

#include "foundation/json/JSON.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "webbridge/coordinator/ContentCoordinator.h"
#include "webbridge/coordinator/UIWebView.h"
#include "webbridge/messages/DataRequestObject.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/serving/ConcreteWebServingService.h"
#include "webbridge/session/Session.h"
#include "webbridge/session/tests/SessionTestSupport.h"

using namespace vitrane::webbridge;
using platform::web::EvaluationResult;
using platform::web::SchemeRequest;
using platform::web::SchemeResponse;
using sessiontest::FakeMessageDelegate;
using sessiontest::RecordingLog;

namespace {

// The declarative view as the coordinator sees it; the coordinator writes it on the main thread.
class FakeWebView final : public UIWebView {
public:
    explicit FakeWebView(std::string identifier)
        : identifier_(std::move(identifier))
    {
    }
    std::string webViewIdentifier() const override { return identifier_; }
    void setActionNone() override
    {
        EXPECT_TRUE(platform::DispatchQueue::isMainThread());
        ++actionNoneCount;
    }
    void setError(const ErrorObject& error) override
    {
        EXPECT_TRUE(platform::DispatchQueue::isMainThread());
        errors.push_back(error);
    }

    int actionNoneCount = 0;
    std::vector<ErrorObject> errors;

private:
    std::string identifier_;
};

struct PostedReply {
    std::optional<std::string> result;
    std::optional<std::string> error;
    bool operator==(const PostedReply&) const = default;
};

// A delegate that wants nothing: the coordinator's script line must reach it all the same.
class FatalOnlyLog final : public SKLoggingDelegate {
public:
    Logger::Level logLevel() const override { return Logger::Level::fatal; }
    void log(
        Logger::Level level, std::string_view file, std::string_view, std::uint32_t, std::string_view message) override
    {
        lines.push_back({level, std::string(message)});
        files.emplace_back(file);
    }
    std::vector<RecordingLog::Line> lines;
    std::vector<std::string> files;
};

// A started session with the application's side and a log, a package folder, and the
// coordinator of one web view.
class ContentCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(package);
        std::ofstream(package / "index.html") << "<p>page</p>";
        Session::shared().stopSession();
        Session::shared().startAndConfigureSession({package.string(), std::nullopt, "SignKit", "SignKit"});
        Session::shared().setMessageDelegate(delegate);
        Session::shared().setLogDelegate(log);
    }
    void TearDown() override
    {
        testsupport::drainMainLoop();
        Session::shared().stopSession();
    }

    // Posts on the page's behalf; the replies are collected on the main thread.
    void post(const std::string& tag, const std::string& body)
    {
        coordinator->didReceive(body, [this, tag](std::optional<std::string> result, std::optional<std::string> error) {
            platform::DispatchQueue::main().async([this, tag, result, error] {
                replies[tag].push_back({result, error});
            });
        });
    }

    // The one reply to the tagged body.
    PostedReply replyTo(const std::string& tag)
    {
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return replies.contains(tag); })) << tag;
        // Anything more would have been queued by now.
        testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(replies[tag].size(), 1u) << tag;
        return replies[tag].empty() ? PostedReply{} : replies[tag].front();
    }

    std::vector<FakeMessageDelegate::Call> callsOf(const std::string& operation) const
    {
        std::vector<FakeMessageDelegate::Call> found;
        for (const auto& call : delegate->calls()) {
            if (call.operation == operation)
                found.push_back(call);
        }
        return found;
    }

    testsupport::TempFolder temp;
    std::filesystem::path package = temp.path() / "package";
    std::shared_ptr<FakeMessageDelegate> delegate = std::make_shared<FakeMessageDelegate>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::shared_ptr<FakeWebView> view = std::make_shared<FakeWebView>("web-view-7");
    std::shared_ptr<ContentCoordinator> coordinator
        = std::make_shared<ContentCoordinator>(std::make_shared<ConcreteWebServingService>(package), view);
    std::map<std::string, std::vector<PostedReply>> replies;
};

std::string errorReplyOf(const ErrorObject& error)
{
    return errorReplyText(error).value();
}

} // namespace

TEST_F(ContentCoordinatorTest, EveryPostedBodyIsAnsweredOnceByItsCommandOrItsError)
{
    QueryDeviceResponseModel device;
    device.serialNumber = "SERIAL-1";
    const std::string success = R"({"success":true})";
    const auto codingErrorOf = [](const std::string& body) {
        return std::get<foundation::coding::CodingError>(DataRequestObject::decode(body).error());
    };
    const std::string wrongTypes = R"({"action":"trackAction","params":{"action":5,"data":{}}})";
    struct Case {
        std::string tag;
        std::string body;
        PostedReply expected;
    };
    const Case cases[] = {
        {"device", R"({"action":"getDeviceInfo"})", {serializedString(DataResponseObject(device)), std::nullopt}},
        {"track", R"({"action":"trackAction","params":{"action":"tap","data":{"b":"c"}}})", {success, std::nullopt}},
        {"page", R"({"action":"openPage","params":{"pageName":"Details","present":true}})", {success, std::nullopt}},
        {"string", R"("just text")", {std::nullopt, errorReplyOf(errorObject(SKErrors::Serializable::invalidJSON))}},
        {"number", "42", {std::nullopt, errorReplyOf(errorObject(SKErrors::Serializable::invalidJSON))}},
        {"broken", R"({"action":)", {std::nullopt, errorReplyOf(errorObject(SKErrors::Serializable::invalidJSON))}},
        {"wrongTypes", wrongTypes, {std::nullopt, errorReplyOf(errorObject(codingErrorOf(wrongTypes)))}},
        {"array", R"([{"action":"getDeviceInfo"}])",
            {std::nullopt, errorReplyOf(errorObject(codingErrorOf(R"([{"action":"getDeviceInfo"}])")))}},
    };
    for (const Case& c : cases)
        post(c.tag, c.body);
    for (const Case& c : cases)
        EXPECT_EQ(replyTo(c.tag), c.expected) << c.tag;

    EXPECT_EQ(callsOf("didReceiveMessageQueryDevice").size(), 1u);
    ASSERT_EQ(callsOf("didReceiveMessageLaunchPage").size(), 1u);
    EXPECT_EQ(callsOf("didReceiveMessageLaunchPage")[0].webViewIdentifier, "web-view-7");
    ASSERT_EQ(callsOf("didReceiveMessageAnalyticsTrackAction").size(), 1u);
    EXPECT_EQ(callsOf("didReceiveMessageAnalyticsTrackAction")[0].model, R"({"action":"tap","data":{"b":"c"}})");
    const auto lines = log->lines();
    const RecordingLog::Line undecodable{Logger::Level::debug, "Unable to decode action: invalidAction"};
    EXPECT_EQ(std::count(lines.begin(), lines.end(), undecodable), 5) << "one per refused body";
}

TEST_F(ContentCoordinatorTest, AnUnknownActionReachesTheApplicationWholeWithTheViewsIdentifier)
{
    post("reset", R"({"action":"resetContent","params":{"depth":2},"extra":[1,"x"],"webViewIdentifier":"forged"})");
    const std::string answered = serializedString(DataResponseObject(JSONMessageModel{R"({"success":true})"})).value();
    EXPECT_EQ(replyTo("reset"), (PostedReply{answered, std::nullopt}));

    const auto forwarded = callsOf("didReceiveMessage");
    ASSERT_EQ(forwarded.size(), 1u);
    const auto model = foundation::JSON::object(forwarded[0].model);
    ASSERT_TRUE(model && model->is_object()) << forwarded[0].model;
    const auto message = foundation::JSON::object(model->as_object().at("jsonString").as_string());
    ASSERT_TRUE(message && message->is_object());
    EXPECT_EQ(*message,
        foundation::JSON::object(
            R"({"action":"resetContent","params":{"depth":2},"extra":[1,"x"],"webViewIdentifier":"web-view-7"})")
            .value());

    // A page whose view has not been built yet cannot be told apart: refused, nothing forwarded.
    coordinator->setUIWebView(nullptr);
    post("early", R"({"action":"resetContent"})");
    EXPECT_EQ(replyTo("early"),
        (PostedReply{std::nullopt, std::string("Failed to inject web view identifier into JSON message.")}));
    EXPECT_EQ(callsOf("didReceiveMessage").size(), 1u);

    EXPECT_EQ(coordinator->injectWebViewIdentifier("[1]").error(), errorObject(SKErrors::Serializable::invalidJSON));
}

TEST_F(ContentCoordinatorTest, ViewsReplacedWhileMessagesAreHandledAreReadWhole)
{
    // Injection on workers, replacement on this thread, each replaced view released at once.
    std::atomic<bool> replacing = true;
    std::atomic<int> injected = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            while (replacing) {
                if (coordinator->injectWebViewIdentifier("{}").isSuccess())
                    ++injected;
            }
        });
    }
    for (int i = 0; i < 20000; ++i)
        coordinator->setUIWebView(std::make_shared<FakeWebView>(std::string(40, static_cast<char>('a' + i % 26))));
    replacing = false;
    for (auto& worker : workers)
        worker.join();
    EXPECT_GT(injected.load(), 0);
    coordinator->setUIWebView(view);

    // The same through posted messages, answered once each.

    // Workers read the view while the main thread keeps replacing it.
    constexpr int messages = 40;
    for (int i = 0; i < messages; ++i)
        post("m" + std::to_string(i), R"({"action":"resetContent"})");
    for (int i = 0; i < 200; ++i)
        coordinator->setUIWebView(std::make_shared<FakeWebView>(i % 2 ? "odd" : "even"));
    for (int i = 0; i < messages; ++i) {
        const auto reply = replyTo("m" + std::to_string(i));
        EXPECT_TRUE(reply.result || reply.error);
    }
    for (const auto& call : callsOf("didReceiveMessage")) {
        const auto model = foundation::JSON::object(call.model).value();
        const auto message = foundation::JSON::object(model.as_object().at("jsonString").as_string()).value();
        const auto& identifier = message.as_object().at("webViewIdentifier").as_string();
        EXPECT_TRUE(identifier == "web-view-7" || identifier == "odd" || identifier == "even") << identifier;
    }
}

TEST_F(ContentCoordinatorTest, SchemeTasksAreAnsweredOnTheMainThreadUnlessStopped)
{
    struct Answer {
        SchemeResponse response;
        bool onMain = false;
    };
    std::map<std::uint64_t, std::vector<Answer>> answers;
    auto task = [&](std::uint64_t hash, const std::string& path) {
        return SchemeTask{hash, SchemeRequest{"SignKit:" + path, path, "GET", {}}, [&answers, hash](SchemeResponse r) {
                              answers[hash].push_back({std::move(r), platform::DispatchQueue::isMainThread()});
                          }};
    };
    coordinator->start(task(1, "/index.html"));
    coordinator->start(task(2, "/missing.html"));
    // Stopped before their answers arrive, once or twice, on success and on failure.
    coordinator->start(task(3, "/index.html"));
    coordinator->stop(3);
    coordinator->start(task(4, "/index.html"));
    coordinator->stop(4);
    coordinator->stop(4);
    coordinator->start(task(5, "/missing.html"));
    coordinator->stop(5);
    coordinator->stop(5);
    EXPECT_EQ(coordinator->cancelledTaskHashValues(), (std::vector<std::uint64_t>{3, 4, 4, 5, 5}));

    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return answers.size() == 2 && coordinator->cancelledTaskHashValues().empty(); }));
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(answers.size(), 2u) << "stopped tasks get nothing";
    ASSERT_EQ(answers[1].size(), 1u);
    EXPECT_TRUE(answers[1][0].onMain);
    EXPECT_EQ(answers[1][0].response.status, 200);
    EXPECT_EQ(answers[1][0].response.contentType, "text/html");
    ASSERT_EQ(answers[2].size(), 1u);
    EXPECT_TRUE(answers[2][0].onMain);
    EXPECT_TRUE(answers[2][0].response.isFailure());

    ASSERT_EQ(view->errors.size(), 1u) << "only the failure of the running task reaches the view";
    EXPECT_EQ(view->errors[0], fileErrorObject(ENOENT));
    const auto lines = log->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const auto& line) {
                      return line.level == Logger::Level::error
                          && line.message.starts_with("Failed serving web content with error: ");
                  }),
        1);
}

TEST_F(ContentCoordinatorTest, SendingTriggersThePageScriptWithTheMessageObject)
{
    auto fatalLog = std::make_shared<FatalOnlyLog>();
    Session::shared().setLogDelegate(fatalLog);
    std::vector<std::string> scripts;
    std::optional<EvaluationResult> pageAnswer = EvaluationResult{true, "", ""};
    const ScriptEvaluator evaluate = [&](const std::string& script, auto completion) {
        scripts.push_back(script);
        completion(*pageAnswer);
    };
    std::vector<SendResult> completions;
    const auto record = [&](const SendResult& result) { completions.push_back(result); };

    coordinator->send(ResponseObject{true}, evaluate, record);
    ASSERT_EQ(scripts, std::vector<std::string>{R"(SignKit.trigger({"success":true}))"});
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].value(), "") << "no value completes with the empty text";
    ASSERT_EQ(fatalLog->lines.size(), 1u);
    EXPECT_EQ(fatalLog->lines[0],
        (RecordingLog::Line{Logger::Level::debug, "Evaluating JavaScript:\nSignKit.trigger({\"success\":true})"}));
    EXPECT_EQ(fatalLog->files[0], "ContentCoordinator.cpp");

    pageAnswer = EvaluationResult{false, "", "ReferenceError: Can't find variable: SignKit"};
    coordinator->send(ResponseObject{false}, evaluate, record);
    ASSERT_EQ(completions.size(), 2u);
    const ErrorObject pageError{scriptErrorDomain, 1, pageAnswer->error, std::nullopt, std::nullopt};
    EXPECT_EQ(completions[1].error(), pageError);
    EXPECT_EQ(view->errors, std::vector<ErrorObject>{pageError});
    EXPECT_EQ(view->actionNoneCount, 0);
}

TEST_F(ContentCoordinatorTest, WithoutASessionConfigurationNothingIsEvaluated)
{
    Session::shared().stopSession();
    Session::shared().setLogDelegate(log);
    bool evaluated = false;
    bool completed = false;
    coordinator->send(
        ResponseObject{true}, [&](const std::string&, auto) { evaluated = true; },
        [&](const SendResult&) { completed = true; });
    EXPECT_FALSE(evaluated);
    EXPECT_FALSE(completed);
    EXPECT_EQ(view->actionNoneCount, 1);
    EXPECT_EQ(view->errors, std::vector<ErrorObject>{errorObject(SKErrors::Session::invalidConfiguration())});
    EXPECT_EQ(
        log->lines(), (std::vector<RecordingLog::Line>{{Logger::Level::debug, "Invalid session state: inactive"}}));
}
