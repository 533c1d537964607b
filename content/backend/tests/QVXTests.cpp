#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "content/backend/Country.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/QVX.h"
#include "content/backend/QVXContentRequest.h"
#include "content/backend/tests/RecordingErrorHandler.h"
#include "content/builder/BuilderEndpoint.h"
#include "content/builder/BuilderSignOnEndpoints.h"
#include "content/support/ActivityProgress.h"
#include "foundation/network/TolvarNetworkError.h"

using namespace vitrane::core;

namespace qvxservicetests {

using backend_tests::RecordingErrorHandler;
using foundation::network::TolvarNetworkError;

constexpr const char* mainPath = "/api/v1/products/content";
constexpr const char* accessoryPath = "/api/v1/products/content/accessories";

// A back end on 127.0.0.1 whose routes are set before start; it counts the requests per path.
class ContentServer {
public:
    ~ContentServer()
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    void start()
    {
        if (thread.joinable())
            return;
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void count(const httplib::Request& request)
    {
        std::lock_guard lock(mutex);
        ++requests[request.path];
        queries[request.path] = request.params;
    }
    int requestsTo(const std::string& path)
    {
        std::lock_guard lock(mutex);
        return requests[path];
    }
    // The query of the last request to the path, read under the lock the server's thread writes it with.
    httplib::Params queryOf(const std::string& path)
    {
        std::lock_guard lock(mutex);
        return queries[path];
    }
    // Answers the path with the status, body and headers.
    void answer(const std::string& path, std::string body, httplib::Headers headers = {}, int status = 200)
    {
        server.Get(path, [this, body, headers, status](const httplib::Request& request, httplib::Response& response) {
            count(request);
            response.status = status;
            response.headers = headers;
            response.set_content(body, "application/json");
        });
        server.Post(path, [this, body, status](const httplib::Request& request, httplib::Response& response) {
            count(request);
            response.status = status;
            response.set_content(body, "application/json");
        });
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, int> requests;
    std::map<std::string, httplib::Params> queries;
};

class LoopbackAdapter : public EndpointAdapting {
public:
    explicit LoopbackAdapter(int port)
        : port_(port)
    {
    }
    std::string baseURL() const override { return "http://127.0.0.1:" + std::to_string(port_); }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    int port_;
};

struct ServicePackage : ContentRequestSource {
    std::vector<Product> packageAccessories;

    bool isPreAnnounce() const override { return false; }
    std::int64_t quelmProjectId() const override { return 7; }
    std::string quelmProduct() const override { return "phone"; }
    std::vector<DeviceType> contentClassFilters() const override { return {}; }
    std::optional<foundation::UUID> previewPackageID() const override { return std::nullopt; }
    foundation::UUID manifestIdentifier() const override { return foundation::UUID::random(); }
    std::vector<Product> accessories() const override { return packageAccessories; }
};

const std::string mainBody = R"([{"locale":"en_US"},{"locale":"es_US"}])";
const std::string accessoryBody = R"([{"locale":"accessories"}])";

class QVXService : public ::testing::Test {
protected:
    void SetUp() override { withAccessories.packageAccessories = {{"Case", "MPN1", "", "", ""}}; }

    QVX::ContentResult fetch(const ContentRequestSource& package, bool shouldIncludeAccessories)
    {
        server.start();
        QVX service(NetworkRequestManager::make(std::make_shared<LoopbackAdapter>(server.port), 10));
        auto outcome = service
                           .contentResponses(package, Country::unitedStates(), false, std::nullopt,
                               shouldIncludeAccessories, true, root)
                           .wait(platform::DispatchTime::inSeconds(20));
        EXPECT_TRUE(outcome);
        return outcome ? *outcome : QVX::ContentResult::failure(std::string("no answer"));
    }
    static std::vector<std::string> locales(const QVX::ContentResult& result)
    {
        std::vector<std::string> found;
        for (const auto& response : result.value())
            found.push_back(response.locale);
        return found;
    }
    static std::string userMessage(const QVX::ContentResult& result)
    {
        const auto* error = result.error().as<UserNetworkError>();
        return error ? error->message() : "";
    }

    ContentServer server;
    ServicePackage withAccessories;
    ServicePackage withoutAccessories;
    ActivityProgress::Node root = ActivityProgress::make();
};

} // namespace qvxservicetests

using namespace qvxservicetests;

TEST_F(QVXService, AsksForAccessoriesOnlyWhenWantedAndPresent)
{
    server.answer(mainPath, mainBody, {{"etag", "\"v1\""}});
    server.answer(accessoryPath, accessoryBody);
    EXPECT_EQ(locales(fetch(withAccessories, false)), (std::vector<std::string>{"en_US", "es_US"}));
    EXPECT_EQ(server.requestsTo(accessoryPath), 0);
    EXPECT_FALSE(server.queryOf(mainPath).count("accessories"));
    EXPECT_EQ(server.queryOf(mainPath).find("projectId")->second, "7");
    EXPECT_EQ(locales(fetch(withoutAccessories, true)).size(), 2u);
    EXPECT_EQ(server.requestsTo(accessoryPath), 0);
}

TEST_F(QVXService, StampsMainResponsesWithTheEntityTagWhateverItsCase)
{
    server.answer(mainPath, mainBody, {{"ETag", "\"v1\""}});
    server.answer(accessoryPath, accessoryBody);
    const auto result = fetch(withAccessories, true);
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.value().size(), 3u);
    EXPECT_EQ(server.queryOf(accessoryPath).size(), 0u);
    for (const auto& response : result.value())
        EXPECT_EQ(
            response.eTag, response.locale == "accessories" ? std::nullopt : std::optional<std::string>("\"v1\""));
    // The child named after the country goes away after the call.
    for (int tries = 0; tries < 200 && !root->children().wait(platform::DispatchTime::inSeconds(5))->empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(root->children().wait(platform::DispatchTime::inSeconds(5))->empty());
}

TEST_F(QVXService, WithoutAnEntityTagEveryMainResponseHasAnEmptyOne)
{
    server.answer(mainPath, mainBody);
    const auto result = fetch(withoutAccessories, false);
    ASSERT_TRUE(result.isSuccess());
    for (const auto& response : result.value())
        EXPECT_EQ(response.eTag, std::optional<std::string>(""));
}

TEST_F(QVXService, ABadMainBodyFailsTheCallThoughAccessoriesArrived)
{
    server.answer(mainPath, R"({"locale":"en_US"})");
    server.answer(accessoryPath, accessoryBody);
    const auto result = fetch(withAccessories, true);
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(userMessage(result), "Content Not Found");
    EXPECT_EQ(server.requestsTo(accessoryPath), 1);
}

TEST_F(QVXService, AnAccessoryTransportFailureCancelsTheMainTask)
{
    std::atomic<bool> mainAnswered{false};
    server.server.Get(mainPath, [&](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Even a failure of its own would not replace the first one.
        response.set_content("not json", "application/json");
        mainAnswered = true;
    });
    server.server.Post(accessoryPath, [](const httplib::Request&, httplib::Response& response) {
        // Announces a body and hangs up before sending it.
        response.set_content_provider(
            100, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    });
    const auto result = fetch(withAccessories, true);
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.error().is<TolvarNetworkError>()) << result.error().description();
    // The main task was waited for, its answer dropped.
    EXPECT_TRUE(mainAnswered);
}

TEST_F(QVXService, CatalogueHeadersWithLineBreaksNeverLeave)
{
    server.answer("/api/v1/authenticate/person", "{}");
    server.start();
    const auto manager = NetworkRequestManager::make(std::make_shared<LoopbackAdapter>(server.port), 10);
    const auto sent = manager->requestAsync(BuilderSignOnEndpoints::fetchPerson("p1\r\nX-Evil: 1"), nullptr)
                          .wait(platform::DispatchTime::inSeconds(20));
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->isFailure());
    EXPECT_EQ(server.requestsTo("/api/v1/authenticate/person"), 0);
}

TEST_F(QVXService, ALoadRefusedAsNotFoundReportsThePackageEntry)
{
    const auto id = foundation::UUID::random();
    const auto path = "/api/v1/builder/package/" + id.uuidString();
    server.answer(path, R"({"message":"No such package"})", {}, 404);
    server.start();
    auto handler = std::make_shared<RecordingErrorHandler>();
    setNetworkErrorHandler(handler);
    const auto manager = NetworkRequestManager::make(std::make_shared<LoopbackAdapter>(server.port), 10);
    const auto sent
        = manager->requestAsync(BuilderEndpoint::loadPackage(id).value(), networkResponseHandlerQueue(), true, {})
              .wait(platform::DispatchTime::inSeconds(20));
    setNetworkErrorHandler(nullptr);
    ASSERT_TRUE(sent && sent->isFailure());
    const auto errors = handler->errors();
    ASSERT_EQ(errors.size(), 1u);
    const auto& reported = errors.front();
    EXPECT_EQ(reported.title(), "Not Found");
    EXPECT_EQ(reported.message(), "Package not found.");
    EXPECT_EQ(reported.path(), "GET: " + path);
    EXPECT_EQ(reported.serverMessage(), "No such package");
}
