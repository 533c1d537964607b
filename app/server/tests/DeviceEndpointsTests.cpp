// The device endpoints as the test content server receives them, and the planogram answer.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "app/server/DeviceEndpoints.h"
#include "app/server/PlanogramAnswer.h"
#include "app/server/tests/ServerTestSupport.h"
#include "app/session/ContentStatusMap.h"
#include "content/backend/QVXContentRequest.h"
#include "content/backend/QVXHeader.h"
#include "platform/location/Location.h"

using foundation::network::RequestMode;
using vitrane::core::Endpoint;
namespace endpoints = vitrane::app::endpoints;

namespace {

class DeviceEndpointTest : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        session_->qvxAuthToken = std::string("token");
    }
};

vitrane::core::QVXContentRequest contentRequest(bool preview)
{
    vitrane::core::QVXContentRequest request;
    request.geo = {"CH"};
    request.quelm.projectId = 42;
    request.quelm.products = {"phone"};
    request.classFilter = {"Phone"};
    request.packageId = "ABC";
    request.preview = preview;
    return request;
}

std::string bodyText(const Endpoint& endpoint)
{
    const auto* data = endpoint.task().as<foundation::network::RequestTask::RequestData>();
    return data ? std::string(data->data.begin(), data->data.end()) : std::string();
}

} // namespace

TEST_F(DeviceEndpointTest, BuildersSendTheirPathsMethodsQueriesAndModes)
{
    struct Row {
        Endpoint endpoint;
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> query;
        RequestMode mode;
        std::string message;
    };
    const std::string health = "An error occurred fetching the authenticating for device health";
    const std::vector<Row> table{
        {endpoints::translations("de_CH"), "GET", "/api/v1/translation/translations", {{"locale", "de_CH"}},
            RequestMode::noAuth, "An error occurred fetching the latest pricing information"},
        {endpoints::planogramSync("P 1", "R1"), "GET", "/api/v1/planogram/sync", {{"planoID", "P 1"}},
            RequestMode::requiresAuth, "An error occurred fetching Planogram details"},
        {endpoints::zmmContent("R1", "Abc1,2", "tv"), "GET", "/api/v1/zmm/content",
            {{"store-number", "R1"}, {"product-model-identifier", "Abc1,2"}, {"zmm-device-type", "tv"}},
            RequestMode::requiresAuth, health},
        {endpoints::zmmContentUpdate("U1"), "GET", "/api/v1/device/update/zmm", {{"notifyUUID", "U1"}},
            RequestMode::noAuth, health},
        {endpoints::configurationUpdate("U2"), "GET", "/api/v1/device/update/configuration", {{"notifyUUID", "U2"}},
            RequestMode::noAuth, "An error occurred fetching the app configuration update"},
        {endpoints::packageUpdate("U3"), "GET", "/api/v1/device/update/package", {{"notifyUUID", "U3"}},
            RequestMode::noAuth, "An error occurred fetching a package update"},
        {endpoints::compareRegister("push"), "POST", "/api/v1/device/compare/register", {}, RequestMode::noAuth,
            "An error occurred registering for push notifications"},
        {*endpoints::pricingUpdate("U4", contentRequest(false)), "POST", "/api/v1/device/update/price",
            {{"notifyUUID", "U4"}}, RequestMode::noAuth, "An error occurred fetching pricing update"},
        {*endpoints::registerPrice(contentRequest(false), std::nullopt), "POST", "/api/v1/device/register/price", {},
            RequestMode::noAuth, "An error occurred fetching the latest pricing information"},
        {endpoints::deviceStatus(vitrane::app::ContentAssetID::package, "U5"), "POST", "/api/v1/device/status", {},
            RequestMode::noAuth, "An error occurred posting the device status"},
        {endpoints::deviceRegister({'{', '}'}), "POST", "/api/v1/device/register", {}, RequestMode::requiresAuth,
            "An error occurred while registering the device"},
        {endpoints::authenticate({.dsToken = "ticket", .serialNumber = "C02"}), "POST", "/api/v1/authenticate", {},
            RequestMode::requiresAuth, "An error occurred authenticating with the server"},
        {endpoints::authenticateHealth(), "GET", "/api/v1/authenticate/health", {}, RequestMode::noAuth, health},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.endpoint.requestMode(), row.mode);
        EXPECT_EQ(row.endpoint.userErrors().defaultError.title(), "Error");
        EXPECT_EQ(row.endpoint.userErrors().defaultError.message(), row.message);
        EXPECT_FALSE(row.endpoint.userErrors().statusCodeErrors);
        EXPECT_EQ(row.endpoint.errorDescription(), "");
        server_.clearRequests();
        ASSERT_TRUE(send(row.endpoint).isSuccess());
        const auto request = lastRequest();
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.parameters, row.query);
        EXPECT_EQ(
            request.header(vitrane::core::QVXHeader::qvxToken).has_value(), row.mode == RequestMode::requiresAuth);
    }
}

TEST_F(DeviceEndpointTest, BodiesAreTheContentRequestTheStatusAndTheGivenData)
{
    ASSERT_TRUE(send(*endpoints::pricingUpdate("U4", contentRequest(false))).isSuccess());
    const auto sent = boost::json::parse(lastRequest().body).as_object();
    EXPECT_EQ(sent.at("geo").as_array().at(0).as_string(), "CH");
    EXPECT_EQ(sent.at("quelm").as_object().at("projectId").as_int64(), 42);
    EXPECT_EQ(sent.at("packageId").as_string(), "ABC");
    EXPECT_EQ(sent.at("preview").as_bool(), false);

    ASSERT_TRUE(send(endpoints::compareRegister("push-token")).isSuccess());
    EXPECT_EQ(boost::json::parse(lastRequest().body), boost::json::parse(R"({"pushToken":"push-token"})"));

    ASSERT_TRUE(send(endpoints::deviceRegister({'{', '"', 'a', '"', ':', '1', '}'})).isSuccess());
    EXPECT_EQ(lastRequest().body, R"({"a":1})");

    // Pretty printed, keys sorted.
    EXPECT_EQ(bodyText(endpoints::deviceStatus(vitrane::app::ContentAssetID::video, "V-1")),
        "{\n  \"zmmDeviceNotifyUUID\" : \"V-1\"\n}");
    EXPECT_EQ(bodyText(endpoints::deviceStatus(vitrane::app::ContentAssetID::storeConfig, "S-1")),
        "{\n  \"secureConfigDeviceNotifyUUID\" : \"S-1\"\n}");
    ASSERT_TRUE(send(endpoints::deviceStatus(vitrane::app::ContentAssetID::video, "V-1")).isSuccess());
    EXPECT_EQ(boost::json::parse(lastRequest().body), boost::json::parse(R"({"zmmDeviceNotifyUUID":"V-1"})"));
}

TEST_F(DeviceEndpointTest, PriceRegistrationModeAndStoreHeaderFollowTheRequest)
{
    const auto plain = endpoints::registerPrice(contentRequest(false), std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->headerFields().empty());
    EXPECT_EQ(plain->requestMode(), RequestMode::noAuth);
    const auto preview = endpoints::registerPrice(contentRequest(true), std::string("R777"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->requestMode(), RequestMode::requiresAuth);
    standard_->set("storeNumber", std::string("R456"));
    ASSERT_TRUE(send(*preview).isSuccess());
    EXPECT_EQ(lastRequest().header(vitrane::core::QVXHeader::storeNumber), "R777");
    EXPECT_EQ(lastRequest().header(vitrane::core::QVXHeader::qvxToken), "token");
}

TEST_F(DeviceEndpointTest, UnencodableContentRequestSendsItsEventAndGivesNoRequest)
{
    auto request = contentRequest(false);
    request.packageId = "\xff\xfe";
    EXPECT_FALSE(endpoints::pricingUpdate("U", request));
    EXPECT_FALSE(endpoints::registerPrice(request, std::string("R1")));
    EXPECT_EQ(events_->count("Could not JSON encode the ContentRequestObject"), 2u);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DeviceEndpointTest, AuthenticateBodyLeavesOutWhatIsNotKnown)
{
    const auto body = endpoints::AuthenticateBody::current(
        "ticket", "C02SERIAL", server_tests::testDeviceFacts(), platform::Coordinate{47, 8.5});
    ASSERT_TRUE(send(endpoints::authenticate(body)).isSuccess());
    const auto sent = boost::json::parse(lastRequest().body).as_object();
    EXPECT_EQ(sent.at("dsToken").as_string(), "ticket");
    EXPECT_EQ(sent.at("serialNumber").as_string(), "C02SERIAL");
    EXPECT_EQ(sent.at("appName").as_string(), "Vitrane Orvek");
    EXPECT_EQ(sent.at("productModelIdentifier").as_string(), "Abc12_3");
    EXPECT_EQ(sent.at("clientIpAddress").as_string(), "10.0.0.7");
    EXPECT_EQ(sent.at("latitude").as_string(), "47.0");
    EXPECT_EQ(sent.at("longitude").as_string(), "8.5");

    const auto bare = endpoints::AuthenticateBody::current("ticket", "C02", vitrane::app::DeviceFacts{}, std::nullopt);
    ASSERT_TRUE(send(endpoints::authenticate(bare)).isSuccess());
    const auto small = boost::json::parse(lastRequest().body).as_object();
    for (const auto* key : {"productModelIdentifier", "deviceType", "clientIpAddress", "latitude", "longitude"})
        EXPECT_FALSE(small.contains(key)) << key;
}

TEST_F(DeviceEndpointTest, PlanogramAnswerPassesTheBodyOrFails)
{
    const auto answer = [&](const Endpoint& endpoint) {
        std::optional<std::optional<std::vector<std::uint8_t>>> outcome;
        vitrane::app::handlePlanogramDetailsAnswer(
            send(endpoint), [&](std::optional<std::vector<std::uint8_t>> body) { outcome = std::move(body); });
        EXPECT_TRUE(outcome);
        return outcome.value_or(std::nullopt);
    };
    const std::string set = R"({"planogramID":"P-1","unread":[1,2]})";
    server_.script("GET", "/api/v1/planogram/sync", {testsupport::ScriptedAnswer{.body = set}});
    const auto body = answer(endpoints::planogramSync("P-1", "R1"));
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), set);

    // A refusing status fails without an event.
    server_.script("GET", "/api/v1/planogram/sync", {testsupport::ScriptedAnswer{.status = 404}});
    EXPECT_FALSE(answer(endpoints::planogramSync("P-1", "R1")));
    EXPECT_TRUE(events_->messages().empty());
    EXPECT_TRUE(analytics_->events().empty());

    // No answer at all: the error event and the analytics event.
    server_.stop();
    EXPECT_FALSE(answer(endpoints::planogramSync("P-1", "R1")));
    const auto messages = events_->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("fetchPlanogramDetails error: ")) << messages[0];
    EXPECT_TRUE(messages[0].ends_with(" TXN ID: ")) << messages[0];
    EXPECT_EQ(analytics_->events(),
        (std::vector<server_tests::AnalyticsRecorder::Event>{
            {"app-error", "AppError", {{"AppError", "fetch plano error"}}}}));
}

TEST(CoordinateText, ShortestFormWithAFractionForWholeNumbers)
{
    EXPECT_EQ(endpoints::coordinateText(47), "47.0");
    EXPECT_EQ(endpoints::coordinateText(8), "8.0");
    EXPECT_EQ(endpoints::coordinateText(-0.5), "-0.5");
    EXPECT_EQ(endpoints::coordinateText(47.376887), "47.376887");
    EXPECT_EQ(endpoints::coordinateText(0.1 + 0.2), "0.30000000000000004");
}
