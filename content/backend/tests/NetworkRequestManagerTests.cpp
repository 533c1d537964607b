#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/QVXHeader.h"
#include "content/backend/tests/RecordingErrorHandler.h"
#include "content/support/ActivityProgress.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "platform/dispatch/DispatchTime.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/engine/SystemEvent.h"

using namespace vitrane::core;
using backend_tests::RecordingErrorHandler;
using foundation::network::HTTPMethod;
using foundation::network::RequestMode;
using foundation::network::RequestTask;
using foundation::network::TolvarNetworkError;

namespace {

constexpr const char* managerToken = "SECRET-TOKEN-1";
constexpr const char* managerAccessKey = "SECRET-KEY-2";
constexpr const char* managerDSToken = "SECRET-DS-3";

// The decoding form's record: "name" is required.
struct ManagerProbe {
    std::string name;
    static const foundation::coding::RecordCoding<ManagerProbe>& coding()
    {
        static const foundation::coding::RecordCoding<ManagerProbe> table(
            foundation::coding::required("name", &ManagerProbe::name));
        return table;
    }
};

class ManagerTestAdapter final : public EndpointAdapting {
public:
    std::string base;
    bool withTransactionID = false;
    std::string baseURL() const override { return base; }
    Endpoint::HeaderFields headerFields(RequestMode) const override
    {
        Endpoint::HeaderFields fields{{"X-Common", "adapter"}, {std::string(QVXHeader::qvxToken), managerToken},
            {std::string(QVXHeader::accessKey), managerAccessKey}};
        if (withTransactionID)
            fields[std::string(QVXHeader::transactionID)] = "TXN-42";
        return fields;
    }
    std::optional<URLCache> urlCache() const override { return URLCache{1, 2, "cache"}; }
};

class RecordingTraceSink final : public TraceSink {
public:
    void emit(const Signpost& signpost) override
    {
        if (signpost.kind != Kind::intervalBegin)
            return;
        std::lock_guard lock(mutex_);
        starts_.emplace_back(signpost.message);
    }
    std::vector<std::string> starts() const
    {
        std::lock_guard lock(mutex_);
        return starts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> starts_;
};

Endpoint managerEndpoint(std::string path, Endpoint::HeaderFields headers = {},
    RequestTask task = RequestTask::requestPlain(), HTTPMethod method = HTTPMethod::GET)
{
    // Shaped like the package loader: a 404 entry besides the default.
    ErrorCollection errors{UserNetworkError("Load Failed", "The package could not be loaded."),
        std::map<HTTPStatusCode, UserNetworkError>{
            {*HTTPStatusCode::fromStatus(404), UserNetworkError("Not Found", "The package does not exist.")}}};
    return Endpoint(std::move(path), method, std::move(task), std::move(headers),
        Endpoint::CachePolicy::useProtocolCachePolicy, RequestMode::requiresAuth, std::move(errors));
}

class NetworkRequestManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_.Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            std::lock_guard lock(mutex_);
            received_ = request.headers;
            response.set_content(R"({"name":"echo"})", "application/json");
        });
        server_.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            std::lock_guard lock(mutex_);
            received_ = request.headers;
            bodySize_ = request.body.size();
            response.set_content("{}", "application/json");
        });
        server_.Get("/api/v1/builder/package/P-1", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content(R"({"message":"No package P-1"})", "application/json");
        });
        server_.Get("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            response.set_content(R"({"message":7})", "application/json");
        });
        server_.Get("/expired", [](const httplib::Request&, httplib::Response& response) {
            response.status = 401;
            response.set_content(R"({"error":"Unauthorized","message":"Access key expired"})", "application/json");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"other":1})", "application/json");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            response.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();

        adapter_->base = "http://127.0.0.1:" + std::to_string(port_);
        manager_ = NetworkRequestManager::make(adapter_, 120);
        setNetworkErrorHandler(handler_);
        events_.emplace();
        previousMonitor_ = PerformanceMonitor::shared();
        PerformanceMonitor::setShared(std::make_shared<PerformanceMonitor>(trace_));

        using namespace foundation::logging;
        logs_->updateLogger(LogName::root(), Configuration::make(Level::trace, {appender_}), MutexPolicy::none());
        Log::configure(logs_, LogName::root());
    }

    void TearDown() override
    {
        foundation::logging::Log::configure(
            foundation::logging::LogManager::shared(), foundation::logging::LogName::root());
        PerformanceMonitor::setShared(previousMonitor_);
        events_.reset();
        setNetworkErrorHandler(nullptr);
        manager_.reset();
        server_.stop();
        thread_.join();
    }

    NetworkRequestManager::RequestResult send(const Endpoint& endpoint, bool reportErrors = true)
    {
        auto outcome = manager_->requestAsync(endpoint, networkResponseHandlerQueue(), reportErrors, {})
                           .wait(platform::DispatchTime::inSeconds(20));
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(NetworkRequestManager::RequestResult::failure(TolvarNetworkError::responseFailed()));
    }

    std::vector<std::string> logMessages() const
    {
        std::vector<std::string> messages;
        for (const auto& entry : appender_->currentEntries())
            messages.push_back(entry->message());
        return messages;
    }
    bool logged(std::string_view prefix) const
    {
        for (const auto& message : logMessages())
            if (message.starts_with(prefix))
                return true;
        return false;
    }
    void expectNoSecretLogged() const
    {
        for (const auto& message : logMessages()) {
            EXPECT_EQ(message.find(managerToken), std::string::npos) << message;
            EXPECT_EQ(message.find(managerAccessKey), std::string::npos) << message;
            EXPECT_EQ(message.find(managerDSToken), std::string::npos) << message;
        }
    }
    // The size of the last body the server took, read under the lock its thread writes it with.
    std::size_t receivedBodySize() const
    {
        std::lock_guard lock(mutex_);
        return bodySize_;
    }
    std::string receivedHeader(const std::string& name) const
    {
        std::lock_guard lock(mutex_);
        std::string values;
        for (auto [it, end] = received_.equal_range(name); it != end; ++it)
            values += (values.empty() ? "" : "|") + it->second;
        return values;
    }
    // A port nobody listens on: bound for a moment and let go.
    static int closedPort()
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> hits_{0};
    mutable std::mutex mutex_;
    httplib::Headers received_;
    std::size_t bodySize_ = 0;

    std::shared_ptr<ManagerTestAdapter> adapter_ = std::make_shared<ManagerTestAdapter>();
    std::shared_ptr<NetworkRequestManager> manager_;
    std::shared_ptr<RecordingErrorHandler> handler_ = std::make_shared<RecordingErrorHandler>();
    std::optional<testsupport::SystemEventRecorder> events_;
    std::shared_ptr<RecordingTraceSink> trace_ = std::make_shared<RecordingTraceSink>();
    std::shared_ptr<PerformanceMonitor> previousMonitor_;
    std::shared_ptr<foundation::logging::LogManager> logs_ = foundation::logging::LogManager::make();
    std::shared_ptr<foundation::logging::EntryListAppender> appender_
        = std::make_shared<foundation::logging::EntryListAppender>();
};

TEST_F(NetworkRequestManagerTest, EndpointHeadersReplaceTheAdaptersAndTheCheckpointNamesTheTransaction)
{
    // Any spelling of the name replaces the adapter's field.
    ASSERT_TRUE(send(managerEndpoint("/echo", {{"x-common", "endpoint"}})).isSuccess());
    EXPECT_EQ(receivedHeader("X-Common"), "endpoint");
    EXPECT_EQ(receivedHeader(std::string(QVXHeader::qvxToken)), managerToken);

    adapter_->withTransactionID = true;
    ASSERT_TRUE(send(managerEndpoint("/echo")).isSuccess());
    EXPECT_EQ(receivedHeader("X-Common"), "adapter");
    EXPECT_EQ(trace_->starts(),
        (std::vector<std::string>{
            "Calling /echo with Txn-ID unknown | start", "Calling /echo with Txn-ID TXN-42 | start"}));
}

TEST_F(NetworkRequestManagerTest, FailuresReportTheEndpointsErrorForTheStatus)
{
    struct Case {
        std::string path;
        std::string title;
        std::optional<std::string> serverMessage;
        std::string methodName;
    };
    const std::vector<Case> cases{
        {"/api/v1/builder/package/P-1", "Not Found", "No package P-1", "GET: /api/v1/builder/package/P-1"},
        {"/status/500", "Load Failed", std::nullopt, "GET: /status/500"},
        {"/status/420", "Load Failed", std::nullopt, "GET: /status/420"},
        {"/expired", "Load Failed", "Access key expired", "GET: /expired"},
    };
    for (const auto& c : cases) {
        const auto result = send(managerEndpoint(c.path));
        ASSERT_TRUE(result.isFailure()) << c.path;
        EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::statusCode) << c.path;
        const auto errors = handler_->errors();
        ASSERT_FALSE(errors.empty());
        auto expected
            = managerEndpoint(c.path).userError(HTTPStatusCode::fromStatus(result.error().response()->statusCode()));
        expected.setServerMessage(c.serverMessage);
        expected.setPath(c.methodName);
        EXPECT_EQ(errors.back().title(), c.title) << c.path;
        EXPECT_EQ(errors.back(), expected) << c.path;
    }
    EXPECT_EQ(handler_->errors().size(), cases.size());
    EXPECT_TRUE(logged("Error: "));

    // Without reports nothing reaches the handler.
    EXPECT_TRUE(send(managerEndpoint("/api/v1/builder/package/P-1"), false).isFailure());
    adapter_->base = "http://127.0.0.1:" + std::to_string(closedPort());
    EXPECT_TRUE(send(managerEndpoint("/echo"), false).isFailure());
    EXPECT_EQ(handler_->errors().size(), cases.size());
}

TEST_F(NetworkRequestManagerTest, ATransportFailureReportsTheDefaultAndLogsTheEndpointWithoutSecrets)
{
    adapter_->base = "http://127.0.0.1:" + std::to_string(closedPort());
    const std::string body = std::string(R"({"user":"u","dsToken":")") + managerDSToken + "\"}";
    const auto endpoint = managerEndpoint("/api/v1/authenticate", {{"X-Own", "1"}},
        RequestTask::requestData(std::vector<std::uint8_t>(body.begin(), body.end())), HTTPMethod::POST);

    const auto result = send(endpoint);
    ASSERT_TRUE(result.isFailure());
    EXPECT_FALSE(result.error().response().has_value());
    ASSERT_EQ(handler_->errors().size(), 1u);
    auto expected = endpoint.userErrors().defaultError;
    expected.setPath("POST: /api/v1/authenticate");
    EXPECT_EQ(handler_->errors().front(), expected);

    EXPECT_TRUE(logged("Request endpoint: Endpoint(path: \"/api/v1/authenticate\""));
    EXPECT_TRUE(logged("Request header: "));
    EXPECT_TRUE(logged("Error: "));
    expectNoSecretLogged();

    // A path's query values are not logged; their names are.
    ASSERT_TRUE(send(managerEndpoint("/api/v1/store?storeNumber=R123&ticket=ST-secret-9")).isFailure());
    EXPECT_TRUE(logged("Request endpoint: Endpoint(path: \"/api/v1/store?storeNumber=<redacted>&ticket=<redacted>\""));
    for (const auto& message : logMessages())
        EXPECT_EQ(message.find("ST-secret-9"), std::string::npos) << message;
}

TEST_F(NetworkRequestManagerTest, WebRequestLogsAreOffAtFirstAndNeverShowTheSecrets)
{
    EXPECT_FALSE(manager_->showWebRequestLogs());
    ASSERT_TRUE(send(managerEndpoint("/echo")).isSuccess());
    EXPECT_FALSE(logged("Request: "));
    EXPECT_FALSE(logged("Request headers: "));

    manager_->setShowWebRequestLogs(true);
    ASSERT_TRUE(send(managerEndpoint("/echo")).isSuccess());
    ASSERT_TRUE(send(managerEndpoint("/status/500")).isFailure());
    EXPECT_TRUE(logged("Request: [Url]: " + adapter_->base + "/echo"));
    EXPECT_TRUE(logged("Request headers: "));
    expectNoSecretLogged();
}

TEST_F(NetworkRequestManagerTest, HeaderValuesWithLineBreaksAreRefused)
{
    const auto endpoint = managerEndpoint("/echo", {{"X-Own", "a\r\nX-Injected: 1"}});
    const auto result = send(endpoint);
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::requestMapping);
    EXPECT_EQ(hits_.load(), 0);
    EXPECT_EQ(handler_->errors().size(), 1u);
    EXPECT_FALSE(manager_->urlRequest(endpoint, std::nullopt, std::nullopt).has_value());
}

TEST_F(NetworkRequestManagerTest, URLRequestsCarryTheQueryTheHeadersAndTheBody)
{
    const auto endpoint = managerEndpoint("/api/v1/stores", {{"X-Common", "endpoint"}});
    const auto none = manager_->urlRequest(endpoint, std::nullopt, std::nullopt);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->url()->absoluteString(), adapter_->base + "/api/v1/stores");
    EXPECT_FALSE(none->url()->percentEncodedQuery().has_value());
    EXPECT_EQ(none->httpMethod(), "GET");
    EXPECT_EQ(none->timeoutInterval(), 60);
    EXPECT_EQ(none->value("X-Common"), "endpoint");
    EXPECT_EQ(none->value(QVXHeader::qvxToken), managerToken);
    EXPECT_FALSE(none->httpBody().has_value());

    const auto empty
        = manager_->urlRequest(endpoint, std::map<std::string, std::string>{}, std::vector<std::uint8_t>{1});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->url()->percentEncodedQuery(), "");
    EXPECT_EQ(empty->httpBody(), std::vector<std::uint8_t>{1});

    const auto some = manager_->urlRequest(
        endpoint, std::map<std::string, std::string>{{"a b", "c&d"}, {"store", "R1"}}, std::nullopt);
    ASSERT_TRUE(some.has_value());
    EXPECT_EQ(some->url()->percentEncodedQuery(), "a%20b=c%26d&store=R1");

    adapter_->base = "not a url";
    EXPECT_FALSE(manager_->urlRequest(endpoint, std::nullopt, std::nullopt).has_value());
}

TEST_F(NetworkRequestManagerTest, TheDecodingFormGivesNothingForABodyMissingAKey)
{
    std::promise<std::optional<ManagerProbe>> missing;
    manager_->request<ManagerProbe>(managerEndpoint("/missing"), networkResponseHandlerQueue(), std::nullopt, true, {},
        [&](std::optional<ManagerProbe> value) { missing.set_value(std::move(value)); });
    EXPECT_FALSE(missing.get_future().get().has_value());
    const auto messages = events_->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].starts_with("Key 'name' not found: ")) << messages[0];
    EXPECT_TRUE(messages[1].starts_with("codingPath: ")) << messages[1];
    ASSERT_EQ(handler_->errors().size(), 1u);
    EXPECT_EQ(handler_->errors().front().title(), "Load Failed");
    EXPECT_EQ(handler_->errors().front().path(), "GET: /missing");

    std::promise<std::optional<ManagerProbe>> found;
    manager_->request<ManagerProbe>(managerEndpoint("/echo"), networkResponseHandlerQueue(), std::nullopt, false, {},
        [&](std::optional<ManagerProbe> value) { found.set_value(std::move(value)); });
    const auto value = found.get_future().get();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->name, "echo");

    // The client's own decoding judges no status and reports nothing.
    const auto decoded
        = manager_->requestAsync<ManagerProbe>(managerEndpoint("/echo")).wait(platform::DispatchTime::inSeconds(20));
    ASSERT_TRUE(decoded && decoded->isSuccess());
    EXPECT_EQ(decoded->value().name, "echo");
    EXPECT_EQ(handler_->errors().size(), 1u);
}

TEST_F(NetworkRequestManagerTest, ReceivedResponsesHideSignOnSecrets)
{
    const std::string body = std::string(R"({"dsToken":")") + managerDSToken + R"(","user":{"token":")" + managerToken
        + R"("},"name":"kiosk"})";
    const auto message = NetworkRequestManager::receivedResponseLogMessage(
        foundation::network::Response(200, std::vector<std::uint8_t>(body.begin(), body.end())));
    EXPECT_TRUE(message.starts_with("Received response: ")) << message;
    EXPECT_NE(message.find("kiosk"), std::string::npos) << message;
    EXPECT_EQ(message.find(managerDSToken), std::string::npos) << message;
    EXPECT_EQ(message.find(managerToken), std::string::npos) << message;

    const std::vector<std::uint8_t> invalid{'a', 0xFF, 'b'};
    EXPECT_EQ(NetworkRequestManager::receivedResponseLogMessage(foundation::network::Response(200, invalid)),
        "Received response: a\xEF\xBF\xBD"
        "b");
}

TEST_F(NetworkRequestManagerTest, SettingsAndTimeOutsComeFromTheManager)
{
    const auto settings = manager_->logSettings();
    EXPECT_FALSE(settings->shouldAllowLogging());
    EXPECT_EQ(settings->redactedValue(), "");
    EXPECT_EQ(settings->logOptions().rawValue, 127);
    EXPECT_EQ(settings->redactedRequestHeaderKeys(),
        (std::vector<std::string>{"X-Vastel-Client-QVX-Token", "X-Vastel-Client-Access-Key"}));
    const auto requestable = manager_->requestableEndpoint(managerEndpoint("/echo"));
    EXPECT_EQ(requestable.baseURL(), adapter_->base);
    EXPECT_FALSE(requestable.stub().answersRequests());

    const auto longManager = manager_->longTimeoutManager();
    EXPECT_EQ(longManager->session()->configuration().timeoutIntervalForRequest, 600);
    EXPECT_EQ(longManager->endpointAdapter(), manager_->endpointAdapter());
    EXPECT_EQ(longManager->urlCache(), (URLCache{1, 2, "cache"}));
    EXPECT_EQ(manager_->session()->configuration().timeoutIntervalForRequest, 120);

    // A request that stalls longer than the manager's time-out fails.
    const auto quick = NetworkRequestManager::make(adapter_, 0.5);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = quick->requestAsync(managerEndpoint("/slow"), networkResponseHandlerQueue(), false, {})
                             .wait(platform::DispatchTime::inSeconds(20));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->isFailure());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
}

TEST_F(NetworkRequestManagerTest, UploadProgressReachesTheBlockAndTheNode)
{
    const std::vector<std::uint8_t> body(256 * 1024, 'x');
    const auto upload = managerEndpoint(
        "/echo", {{"Content-Type", "application/octet-stream"}}, RequestTask::uploadData(body), HTTPMethod::POST);
    std::mutex reportsMutex;
    std::vector<foundation::network::Progress> reports;
    std::promise<bool> done;
    manager_->request(
        upload, networkResponseHandlerQueue(), false,
        [&](const foundation::network::Progress& progress) {
            std::lock_guard lock(reportsMutex);
            reports.push_back(progress);
        },
        [&](NetworkRequestManager::RequestResult result) { done.set_value(result.isSuccess()); });
    ASSERT_TRUE(done.get_future().get());
    EXPECT_EQ(receivedBodySize(), body.size());
    {
        std::lock_guard lock(reportsMutex);
        const auto whole = foundation::network::Progress{
            static_cast<std::int64_t>(body.size()), static_cast<std::int64_t>(body.size())};
        EXPECT_NE(std::find(reports.begin(), reports.end(), whole), reports.end());
    }

    const auto node = ActivityProgress::make("Upload", "", {}, 0, 0);
    const auto outcome = manager_->requestAsync(upload, node).wait(platform::DispatchTime::inSeconds(20));
    ASSERT_TRUE(outcome && outcome->isSuccess());
    const auto state = node->state().wait(platform::DispatchTime::inSeconds(20));
    ASSERT_TRUE(state.has_value());
    EXPECT_GT(state->totalUnitCount, 0);
    EXPECT_EQ(state->completedUnitCount, state->totalUnitCount);
}

TEST(NetworkErrorHandlerSlot, IsSwappedAndReadWholeFromAnyThread)
{
    std::atomic<bool> stop{false};
    std::atomic<int> handled{0};
    class CountingHandler final : public NetworkErrorHandler {
    public:
        explicit CountingHandler(std::atomic<int>& count)
            : count_(count)
        {
        }
        void handle(const UserNetworkError&, const std::optional<std::string>&) override { ++count_; }

    private:
        std::atomic<int>& count_;
    };
    std::thread reader([&] {
        const auto error = UserNetworkError::unknown();
        while (!stop)
            if (const auto handler = networkErrorHandler())
                handler->handle(error, std::nullopt);
    });
    for (int i = 0; i < 20000; ++i)
        setNetworkErrorHandler(i % 2 ? nullptr : std::make_shared<CountingHandler>(handled));
    stop = true;
    reader.join();
    setNetworkErrorHandler(nullptr);
    EXPECT_EQ(networkErrorHandler(), nullptr);
}

} // namespace
