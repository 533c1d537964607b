// The store requests and the store-hours update answer, against the test content server.
#include <gtest/gtest.h>

#include "app/server/StoreEndpoints.h"
#include "app/server/tests/ServerTestSupport.h"
#include "content/backend/Country.h"
#include "content/backend/QVXHeader.h"
#include "content/dataservices/Store.h"
#include "platform/location/Location.h"

using foundation::network::RequestMode;
namespace endpoints = vitrane::app::endpoints;

namespace {

class StoreRequestTest : public server_tests::ServerFixture {
protected:
    // The update's outcome, handled as the store manager hands it over.
    vitrane::app::StoreHoursUpdateResult update()
    {
        std::optional<vitrane::app::StoreHoursUpdateResult> outcome;
        int calls = 0;
        vitrane::app::handleStoreHoursUpdate(
            send(endpoints::storeHoursUpdate("N-1")), [&](vitrane::app::StoreHoursUpdateResult result) {
                ++calls;
                outcome.emplace(std::move(result));
            });
        EXPECT_EQ(calls, 1);
        return outcome.value_or(
            vitrane::app::StoreHoursUpdateResult::failure(foundation::network::TolvarNetworkError::responseFailed()));
    }
};

vitrane::core::Country switzerland()
{
    vitrane::core::Country country;
    country.countryName = "Switzerland";
    country.countryCode2L = "CH";
    country.countryCode3L = "CHE";
    return country;
}

vitrane::core::Store hoursStore(std::string number)
{
    auto store = vitrane::core::Store::empty();
    store.storeNumber = std::move(number);
    return store;
}

} // namespace

TEST_F(StoreRequestTest, BuildersSendTheirPathsQueriesAndModes)
{
    struct Row {
        vitrane::core::Endpoint endpoint;
        std::string path;
        std::multimap<std::string, std::string> query;
        RequestMode mode;
    };
    const std::vector<Row> table{
        {endpoints::countries(), "/api/v1/stores/countries", {}, RequestMode::requiresAuth},
        {endpoints::stores(switzerland(), std::nullopt), "/api/v1/stores/", {{"country-code-2l", "CH"}},
            RequestMode::requiresAuth},
        {endpoints::stores(switzerland(), platform::Coordinate{47, 8}), "/api/v1/stores/",
            {{"country-code-2l", "CH"}, {"latitude", "47.0"}, {"longitude", "8.0"}}, RequestMode::requiresAuth},
        {*endpoints::storeHours(hoursStore("R123")), "/api/v1/stores/R123/hours-per-day", {},
            RequestMode::requiresAuth},
        {endpoints::storeHoursUpdate("N-1"), "/api/v1/device/update/store/hours", {{"notifyUUID", "N-1"}},
            RequestMode::noAuth},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.endpoint.requestMode(), row.mode);
        EXPECT_TRUE(row.endpoint.headerFields().empty());
        EXPECT_EQ(row.endpoint.userErrors().defaultError.message(),
            "An error occurred fetching the authenticating for device health");
        server_.clearRequests();
        ASSERT_TRUE(send(row.endpoint).isSuccess());
        const auto request = lastRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.parameters, row.query);
    }
}

TEST_F(StoreRequestTest, StoreNumberStaysOneSegmentOfTheHoursPath)
{
    // The number comes from the server: it must never reach another path.
    const auto escaped = endpoints::storeHours(hoursStore("../../logs/x?y#z"));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->path(), "/api/v1/stores/..%2F..%2Flogs%2Fx%3Fy%23z/hours-per-day");
    EXPECT_TRUE(send(*escaped).isSuccess());
    EXPECT_EQ(lastRequest().path, "/api/v1/stores/..%2F..%2Flogs%2Fx%3Fy%23z/hours-per-day");
    EXPECT_TRUE(lastRequest().query.empty());
    for (const auto* number : {"", ".", ".."})
        EXPECT_FALSE(endpoints::storeHours(hoursStore(number))) << number;
}

TEST_F(StoreRequestTest, StoreHoursUpdateDecodesTheAnswer)
{
    server_.script("GET", "/api/v1/device/update/store/hours",
        {testsupport::ScriptedAnswer{.body
            = R"({"storeNumber":"R123","timezone":"Europe/Zurich","locales":["de_CH"],)"
              R"("days":[{"date":"2026-12-15","midnightTimeInUTCSeconds":1765753200,"startTime":32400,"endTime":68400}]})"}});
    const auto result = update();
    ASSERT_TRUE(result.isSuccess()) << result.error().description();
    EXPECT_EQ(result.value().storeNumber, "R123");
    ASSERT_EQ(result.value().days.size(), 1u);
    EXPECT_EQ(result.value().days[0].endTime, 68400);
    EXPECT_TRUE(events_->messages().empty());
}

TEST_F(StoreRequestTest, StoreHoursUpdateFailuresAreToldAndWrapped)
{
    // An empty 204 does not decode.
    server_.script("GET", "/api/v1/device/update/store/hours", {testsupport::ScriptedAnswer{.status = 204}});
    auto result = update();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().kind(), foundation::network::TolvarNetworkError::Kind::unknown);
    auto messages = events_->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Update store hours error: ")) << messages[0];
    EXPECT_GT(messages[0].size(), std::string("Update store hours error: ").size());

    // A refusing status: the transaction text names the request, then the error.
    server_.script("GET", "/api/v1/device/update/store/hours", {testsupport::ScriptedAnswer{.status = 500}});
    result = update();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().kind(), foundation::network::TolvarNetworkError::Kind::unknown);
    messages = events_->messages();
    ASSERT_EQ(messages.size(), 3u);
    const auto transaction = lastRequest().header(vitrane::core::QVXHeader::transactionID);
    ASSERT_TRUE(transaction);
    EXPECT_EQ(messages[1], "Update store hours failed with error: TXN ID: " + *transaction);
    EXPECT_TRUE(messages[2].starts_with("Update store hours error: ")) << messages[2];

    // No answer at all: exactly the prefix first.
    server_.stop();
    result = update();
    ASSERT_TRUE(result.isFailure());
    messages = events_->messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[3], "Update store hours failed with error: TXN ID: ");
    EXPECT_TRUE(messages[4].starts_with("Update store hours error: ")) << messages[4];
}
