// The network manager against a real loopback server: answers, bodies, downloads, the two
// queues, cancellation, stubs and the manager's own failures.
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "NetworkTestSupport.h"
#include "foundation/network/NetworkManagerDecoding.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using namespace networktests;

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Answers every method with what it received: method, content type and body.
void echo(httplib::Server& server)
{
    const auto handler = [](const httplib::Request& request, httplib::Response& response) {
        std::string body = request.body;
        for (const auto& [field, part] : request.files)
            body += field + "=" + part.filename + ":" + part.content;
        response.set_content(request.method + "|" + request.get_header_value("Content-Type") + "|"
                + request.get_header_value("Authorization") + "|" + body,
            "text/plain");
    };
    server.Get("/echo", handler);
    server.Post("/echo", handler);
    server.Put("/echo", handler);
    server.Patch("/echo", handler);
    server.Delete("/echo", handler);
}

struct Record {
    int id = 0;
    std::string name;
    static const foundation::coding::RecordCoding<Record>& coding()
    {
        static const foundation::coding::RecordCoding<Record> table(
            foundation::coding::required("id", &Record::id), foundation::coding::required("name", &Record::name));
        return table;
    }
};

} // namespace

TEST(NetworkManager, AnswersOnTheGivenQueueWhateverTheStatus)
{
    LoopbackServer loopback;
    auto& server = loopback.server();
    for (const int status : {200, 404, 500}) {
        server.Get("/status/" + std::to_string(status), [status](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_header("X-Answer", "yes");
            response.set_content("body " + std::to_string(status), "text/plain");
        });
    }
    server.Get("/empty", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
    server.Get("/record", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"id":7,"name":"seven"})", "application/json");
    });
    loopback.start();
    auto logger = std::make_shared<RecordingLogger>();
    auto manager = makeManager(logger);

    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    for (const Case& c : {Case{"/status/200", 200, "body 200"}, Case{"/status/404", 404, "body 404"},
             Case{"/status/500", 500, "body 500"}, Case{"/empty", 204, ""}}) {
        SCOPED_TRACE(c.path);
        Answer answer;
        auto handle = manager->request(describe(loopback.url(c.path)), answer.queue(), nullptr, answer.completion());
        EXPECT_TRUE(std::dynamic_pointer_cast<DataTaskOperation>(handle)) << "the operation stands for the request";
        const auto result = answer.wait();
        ASSERT_TRUE(result.isSuccess()) << result.error().description();
        const auto& response = result.value();
        EXPECT_EQ(response.statusCode(), c.status);
        EXPECT_EQ(text(response.data()), c.body);
        ASSERT_TRUE(response.response());
        EXPECT_EQ(response.response()->url()->absoluteString(), loopback.url(c.path));
        ASSERT_TRUE(response.request());
        EXPECT_EQ(response.request()->httpMethod(), "GET");
        ASSERT_TRUE(response.metrics()) << "every answer from the network carries its timings";
        EXPECT_GT(response.metrics()->taskInterval, 0);
        EXPECT_TRUE(response.metrics()->responseTimeInterval);
        const auto header = c.status == 204 ? std::nullopt : std::optional<std::string>("yes");
        EXPECT_EQ(response.response()->value("x-answer"), header);
    }
    EXPECT_TRUE(logger->startingWith("Response Error").empty());

    // The decoding forms; the one from parts always answers on the main queue.
    for (const std::string path : {"/record", "/status/404"}) {
        std::optional<foundation::Result<Record, TolvarNetworkError>> decoded;
        manager->requestDecoded<Record>(loopback.url(path), HTTPMethod::GET, std::nullopt, RequestTask::requestPlain(),
            RequestMode::noAuth, Stub::noStub(), nullptr, [&](foundation::Result<Record, TolvarNetworkError> result) {
                EXPECT_TRUE(platform::DispatchQueue::isMainThread());
                decoded = std::move(result);
            });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return decoded.has_value(); }, 60s));
        if (path == "/record") {
            ASSERT_TRUE(decoded->isSuccess());
            EXPECT_EQ(decoded->value().name, "seven");
        } else {
            ASSERT_TRUE(decoded->isFailure());
            EXPECT_EQ(decoded->error().kind(), TolvarNetworkError::Kind::objectMapping);
        }
    }
}

TEST(NetworkManager, ConnectionsAreKeptAlive)
{
    LoopbackServer loopback;
    loopback.answer("/", "ok");
    loopback.start();
    auto manager = makeManager();
    std::vector<Metrics> metrics;
    for (int i = 0; i < 3; ++i) {
        Answer answer;
        manager->request(describe(loopback.url("/")), answer.queue(), nullptr, answer.completion());
        const auto result = answer.wait();
        ASSERT_TRUE(result.isSuccess());
        metrics.push_back(*result.value().metrics());
    }
    EXPECT_TRUE(metrics[0].tcpConnectionTimeInterval) << "the first request connects";
    EXPECT_FALSE(metrics[1].tcpConnectionTimeInterval) << "the second reuses the connection";
    EXPECT_FALSE(metrics[2].domainLookupTimeInterval);
}

TEST(NetworkManager, SendsEachKindOfBody)
{
    LoopbackServer loopback;
    echo(loopback.server());
    loopback.start();
    testsupport::TempFolder folder;
    const auto file = folder.path() / "upload.bin";
    std::ofstream(file, std::ios::binary) << "from a file";
    auto manager = makeManager();

    boost::json::object json;
    json["a"] = 1;
    struct Case {
        const char* name;
        HTTPMethod method;
        RequestTask task;
        std::optional<std::vector<HTTPHeader>> headers;
        std::string expected; // method|content type|authorization|body
    };
    const Case cases[] = {
        {"plain get", HTTPMethod::GET, RequestTask::requestPlain(), std::nullopt, "GET|||"},
        {"bytes", HTTPMethod::POST, RequestTask::requestData(bytes("raw")),
            std::vector{HTTPHeader::contentType("text/plain"), HTTPHeader::authorization("Bearer t")},
            "POST|text/plain|Bearer t|raw"},
        {"json parameters", HTTPMethod::PUT, RequestTask::requestParameters(json, ParameterEncoding::jsonEncoding()),
            std::nullopt, "PUT|application/json||{\n  \"a\" : 1\n}"},
        {"upload data", HTTPMethod::PATCH, RequestTask::uploadData(bytes("uploaded")),
            std::vector{HTTPHeader::contentType("application/octet-stream")},
            "PATCH|application/octet-stream||uploaded"},
        {"upload file", HTTPMethod::POST, RequestTask::uploadFile(file),
            std::vector{HTTPHeader::contentType("application/octet-stream")},
            "POST|application/octet-stream||from a file"},
        {"empty post", HTTPMethod::POST, RequestTask::requestPlain(), std::nullopt,
            "POST|application/x-www-form-urlencoded||"},
        {"delete", HTTPMethod::DELETE, RequestTask::requestPlain(), std::nullopt, "DELETE|||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        manager->request(describe(loopback.url("/echo"), c.method, c.task, RequestMode::noAuth, c.headers),
            answer.queue(), nullptr, answer.completion());
        const auto result = answer.wait();
        ASSERT_TRUE(result.isSuccess()) << result.error().description();
        EXPECT_EQ(text(result.value().data()), c.expected);
    }

    // A multipart upload announces its boundary in its content type and sends every part.
    Answer multipart;
    manager->request(describe(loopback.url("/echo"), HTTPMethod::POST,
                         RequestTask::multipartUpload(
                             {{FormDataType::data(bytes("part one")), "field", "one.txt", std::string("text/plain")}})),
        multipart.queue(), nullptr, multipart.completion());
    const auto result = multipart.wait();
    ASSERT_TRUE(result.isSuccess());
    const auto echoed = text(result.value().data());
    EXPECT_TRUE(echoed.starts_with("POST|multipart/form-data; boundary=--------------------")) << echoed;
    EXPECT_TRUE(echoed.ends_with("field=one.txt:part one")) << echoed;
}

TEST(NetworkManager, DownloadsReplaceTheDestinationOrLeaveItAlone)
{
    LoopbackServer loopback;
    loopback.server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(300'000, 'n'), "application/octet-stream");
    });
    loopback.start();
    testsupport::TempFolder folder;
    auto manager = makeManager();
    const auto download
        = [&](const std::string& url, const std::filesystem::path& destination, ProgressBlock progress = {}) {
              Answer answer;
              manager->request(describe(url, HTTPMethod::GET, RequestTask::download(destination)), answer.queue(),
                  std::move(progress), answer.completion());
              return answer.wait();
          };

    // An existing file is replaced; the answer carries no body.
    const auto destination = folder.path() / "package.zip";
    std::ofstream(destination) << "old";
    std::atomic<double> lastFraction{0};
    std::atomic<int> progressCalls{0};
    auto result = download(loopback.url("/file"), destination, [&](const Progress& progress) {
        lastFraction = progress.fractionCompleted();
        ++progressCalls;
    });
    ASSERT_TRUE(result.isSuccess()) << result.error().description();
    EXPECT_EQ(result.value().statusCode(), 200);
    EXPECT_TRUE(result.value().data().empty());
    EXPECT_EQ(fileText(destination), std::string(300'000, 'n'));
    EXPECT_GT(progressCalls.load(), 0);
    EXPECT_EQ(lastFraction.load(), 1.0);

    // Where the file cannot go, or the transfer fails, the old content stays and nothing is
    // left behind.
    const auto occupied = folder.path() / "occupied";
    std::filesystem::create_directory(occupied);
    std::ofstream(occupied / "inside") << "keep";
    std::ofstream(destination) << "old";
    struct Case {
        std::string url;
        std::filesystem::path destination;
    };
    for (const auto& c : {Case{loopback.url("/file"), folder.path() / "missing" / "package.zip"},
             Case{loopback.url("/file"), occupied}, Case{"http://127.0.0.1:1/file", destination}}) {
        SCOPED_TRACE(c.destination.string());
        result = download(c.url, c.destination);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::unknown);
    }
    EXPECT_EQ(fileText(destination), "old");
    EXPECT_EQ(fileText(occupied / "inside"), "keep");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 2u) << "no temporary file was left beside the destination";
}

TEST(NetworkManager, ASixthOperationWaitsForAFreeSlot)
{
    Gate gate;
    LoopbackServer loopback;
    loopback.answer("/slow", "done", &gate);
    loopback.start();
    auto manager = makeManager();
    std::vector<Answer> answers(6);
    std::vector<std::shared_ptr<Cancellable>> handles;
    for (auto& answer : answers) {
        handles.push_back(manager->request(
            describe(loopback.url("/slow"), HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::requiresAuth),
            answer.queue(), nullptr, answer.completion()));
    }
    ASSERT_TRUE(gate.waitForArrivals(5));
    const auto sixth = std::dynamic_pointer_cast<DataTaskOperation>(handles.back());
    ASSERT_TRUE(sixth);
    EXPECT_FALSE(sixth->isExecuting()) << "five run at once";
    EXPECT_EQ(gate.arrivals(), 5);
    gate.open();
    for (auto& answer : answers) {
        const auto result = answer.wait();
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(text(result.value().data()), "done");
    }
    EXPECT_EQ(gate.arrivals(), 6);
}

TEST(NetworkManager, TheSuspendedRequestQueueHoldsOnlyRequestsThatNeedTheToken)
{
    LoopbackServer loopback;
    loopback.answer("/", "ok");
    loopback.start();
    auto manager = makeManager();
    manager->networkQueueManager().suspendRequests();
    manager->networkQueueManager().suspendRequests(); // twice changes nothing
    EXPECT_TRUE(manager->networkQueueManager().areRequestsSuspended());

    Answer waiting;
    manager->request(
        describe(loopback.url("/"), HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::requiresAuth),
        waiting.queue(), nullptr, waiting.completion());
    for (const auto mode : {RequestMode::authRequest, RequestMode::noAuth}) {
        Answer answer;
        manager->request(describe(loopback.url("/"), HTTPMethod::GET, RequestTask::requestPlain(), mode),
            answer.queue(), nullptr, answer.completion());
        EXPECT_TRUE(answer.wait().isSuccess());
    }
    EXPECT_EQ(loopback.served(), 2);
    EXPECT_FALSE(waiting.arrived());
    manager->networkQueueManager().resumeRequests();
    EXPECT_TRUE(waiting.wait().isSuccess());
    EXPECT_EQ(loopback.served(), 3);
}

TEST(NetworkManager, CancellingBeforeAndDuringTheTransfer)
{
    Gate gate;
    LoopbackServer loopback;
    loopback.answer("/slow", "late", &gate);
    loopback.start();
    auto logger = std::make_shared<RecordingLogger>();
    auto manager = makeManager(logger);
    const auto slow
        = describe(loopback.url("/slow"), HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::requiresAuth);

    // Before it starts: finished at once, without a task and without reaching the server.
    manager->networkQueueManager().suspendRequests();
    Answer queued;
    auto handle = manager->request(slow, queued.queue(), nullptr, queued.completion());
    handle->cancel();
    EXPECT_TRUE(handle->isCancelled());
    auto result = queued.wait();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::requestCancelled);
    EXPECT_FALSE(std::dynamic_pointer_cast<DataTaskOperation>(handle)->operationResponse());
    EXPECT_EQ(logger->startingWith("Task associated to operation doesn't exist").size(), 1u);
    manager->networkQueueManager().resumeRequests();

    // During the transfer: cancelled at once; the late outcome changes nothing.
    Answer running;
    handle = manager->request(slow, running.queue(), nullptr, running.completion());
    ASSERT_TRUE(gate.waitForArrivals(1));
    handle->cancel();
    result = running.wait();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::requestCancelled);
    const auto cancelledEntries = logger->startingWith("Request: ");
    ASSERT_EQ(cancelledEntries.size(), 2u);
    EXPECT_TRUE(cancelledEntries.back().message.ends_with(" is cancelled"));
    EXPECT_EQ(cancelledEntries.back().level, LogLevel::info);

    // cancelAllRequests reaches both queues.
    std::vector<Answer> answers(2);
    manager->request(slow, answers[0].queue(), nullptr, answers[0].completion());
    manager->request(describe(loopback.url("/slow")), answers[1].queue(), nullptr, answers[1].completion());
    ASSERT_TRUE(gate.waitForArrivals(3));
    manager->cancelAllRequests();
    for (auto& answer : answers)
        EXPECT_EQ(answer.wait().error().kind(), TolvarNetworkError::Kind::requestCancelled);
    gate.open();
    EXPECT_EQ(loopback.served(), 3);
}

TEST(NetworkManager, StubsAnswerWithoutTheNetwork)
{
    auto manager = makeManager();
    const std::string nowhere = "http://127.0.0.1:1/never";

    // At once but not inside the call, without an operation.
    std::optional<RequestResult> immediate;
    auto handle
        = manager->request(describe(nowhere, HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::requiresAuth,
                               std::nullopt, Stub{StubBehavior::immediate(), StubResponse::none()}),
            platform::DispatchQueue::main(), nullptr, [&](RequestResult result) { immediate = std::move(result); });
    EXPECT_FALSE(immediate);
    handle->cancel(); // does not stop the delivery
    EXPECT_FALSE(std::dynamic_pointer_cast<DataTaskOperation>(handle));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return immediate.has_value(); }));
    ASSERT_TRUE(immediate->isSuccess());
    EXPECT_EQ(immediate->value().statusCode(), 200);
    EXPECT_TRUE(immediate->value().data().empty());
    EXPECT_EQ(manager->networkQueueManager().networkRequestOperationQueue().operationCount(), 0u);

    Answer failing;
    manager->request(
        describe(nowhere, HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::noAuth, std::nullopt,
            Stub{StubBehavior::immediate(), StubResponse::networkError(TolvarNetworkError::pinningFailed())}),
        failing.queue(), nullptr, failing.completion());
    EXPECT_EQ(failing.wait().error().kind(), TolvarNetworkError::Kind::pinningFailed);

    // After its delay, on the program's clock.
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    std::optional<RequestResult> delayed;
    manager->request(describe(nowhere, HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::noAuth, std::nullopt,
                         Stub{StubBehavior::delayed(2), StubResponse::networkJSONResponse(201, "{}")}),
        platform::DispatchQueue::main(), nullptr, [&](RequestResult result) { delayed = std::move(result); });
    clock.advance(1999ms);
    testsupport::drainMainLoop();
    EXPECT_FALSE(delayed);
    clock.advance(1ms);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delayed.has_value(); }));
    EXPECT_EQ(delayed->value().statusCode(), 201);
    EXPECT_EQ(text(delayed->value().data()), "{}");
}

TEST(NetworkManager, RequestsThatCannotBeMadeFailWithTheMappingError)
{
    auto logger = std::make_shared<RecordingLogger>();
    auto manager = makeManager(logger);
    testsupport::TempFolder folder;

    // The data form answers later, on its queue.
    Answer data;
    auto handle = manager->request(describe("no url at all"), data.queue(), nullptr, data.completion());
    EXPECT_FALSE(handle->isCancelled());
    EXPECT_EQ(data.wait().error().kind(), TolvarNetworkError::Kind::requestMapping);

    // Uploads and downloads answer before the call returns.
    for (const auto& task : {RequestTask::uploadData(bytes("x")), RequestTask::download(folder.path() / "f")}) {
        std::optional<RequestResult> answered;
        handle = manager->request(describe("no url at all", HTTPMethod::POST, task), platform::DispatchQueue::main(),
            nullptr, [&](RequestResult result) { answered = std::move(result); });
        ASSERT_TRUE(answered);
        EXPECT_EQ(answered->error().kind(), TolvarNetworkError::Kind::requestMapping);
        EXPECT_FALSE(handle->isCancelled());
    }
    EXPECT_EQ(logger->startingWith("Error mapping request for endpoint: ").size(), 3u);
}

TEST(NetworkManager, WithoutASessionEveryRequestFailsOnItsQueue)
{
    auto manager = makeManager();
    manager->setSession(nullptr);
    for (const auto& stub : {Stub::noStub(), Stub{StubBehavior::immediate(), StubResponse::none()}}) {
        Answer answer;
        manager->request(describe("http://127.0.0.1:1/", HTTPMethod::GET, RequestTask::requestPlain(),
                             RequestMode::noAuth, std::nullopt, stub),
            answer.queue(), nullptr, answer.completion());
        const auto result = answer.wait();
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::unknown);
    }
    auto future = manager->requestAsyncAwait(describe("http://127.0.0.1:1/"), platform::DispatchQueue::global());
    const auto awaited = future.wait(platform::DispatchTime::now() + 60s);
    ASSERT_TRUE(awaited);
    EXPECT_TRUE(awaited->isFailure());
}

TEST(NetworkManager, ADestroyedManagerStillAnswersEveryCaller)
{
    Gate gate;
    LoopbackServer loopback;
    loopback.answer("/slow", "late", &gate);
    loopback.start();
    auto manager = makeManager();
    Answer running;
    Answer waiting;
    manager->request(describe(loopback.url("/slow")), running.queue(), nullptr, running.completion());
    ASSERT_TRUE(gate.waitForArrivals(1));
    manager->networkQueueManager().suspendRequests();
    manager->request(
        describe(loopback.url("/slow"), HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::requiresAuth),
        waiting.queue(), nullptr, waiting.completion());
    manager.reset();
    EXPECT_EQ(running.wait().error().kind(), TolvarNetworkError::Kind::encodingFailed);
    EXPECT_EQ(waiting.wait().error().kind(), TolvarNetworkError::Kind::encodingFailed);
    gate.open();
}

TEST(NetworkManager, LogsOnlyWhatTheSettingsAllow)
{
    LoopbackServer loopback;
    loopback.answer("/", "ok");
    loopback.start();
    for (const bool allowed : {true, false}) {
        auto logger = std::make_shared<RecordingLogger>();
        auto manager = makeManager(logger);
        manager->setLogSettings(std::make_shared<LogSettings>(allowed, MetricsDescription::compact, "<hidden>",
            LogSettings::LogOptions::all, std::vector<std::string>{}, std::vector<std::string>{},
            std::vector<std::string>{}, std::vector<std::string>{}));
        Answer answer;
        manager->request(describe(loopback.url("/"), HTTPMethod::GET, RequestTask::requestPlain(), RequestMode::noAuth,
                             std::vector{HTTPHeader::authorization("Bearer secret")}),
            answer.queue(), nullptr, answer.completion());
        ASSERT_TRUE(answer.wait().isSuccess());
        const auto entries = logger->entries();
        if (!allowed) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 2u) << "the request and its response";
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.level, LogLevel::info);
            EXPECT_EQ(entry.category, "default");
            EXPECT_EQ(entry.message.find("Bearer secret"), std::string::npos) << "secrets never reach the log";
        }
        EXPECT_NE(entries[0].message.find("<hidden>"), std::string::npos);
    }
}

TEST(DownloadTaskOperation, ReplacesAFileAcrossFileSystems)
{
    // A download's temporary file normally sits beside its destination; when it cannot, the
    // file is copied beside the destination and renamed over it.
    testsupport::TempFolder folder;
    const std::filesystem::path shared = "/dev/shm";
    if (!std::filesystem::is_directory(shared))
        GTEST_SKIP() << "no second file system to move from";
    const auto source = shared / ("network-test-" + std::to_string(::getpid()));
    std::ofstream(source) << "new";
    const auto destination = folder.path() / "file";
    std::ofstream(destination) << "old";
    EXPECT_FALSE(replaceFile(source, destination));
    EXPECT_EQ(fileText(destination), "new");
    EXPECT_FALSE(std::filesystem::exists(source));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1u);
}
