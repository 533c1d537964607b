#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "foundation/network/Stub.h"
#include "testsupport/TempFolder.h"

using namespace foundation::network;

TEST(Stub, OutcomesOfTheCannedAnswers)
{
    testsupport::TempFolder folder;
    const auto file = folder.path() / "answer.json";
    std::ofstream(file) << R"({"a":1})";
    const HTTPURLResponse platform(URL::fromString("https://h/p"), 202, {{"Etag", "e"}});

    struct Case {
        StubResponse stub;
        int status;
        std::string body;
        bool hasHTTPResponse;
    };
    const Case cases[] = {
        {StubResponse::none(), 200, "", false},
        {StubResponse::networkResponse(404, {'n', 'o'}), 404, "no", false},
        {StubResponse::networkJSONResponse(201, "{}"), 201, "{}", false},
        {StubResponse::networkJSONResponse(200, ""), 200, "", false},
        {StubResponse::response(platform, {'x'}), 202, "x", true},
        {StubResponse::fileResponse(200, file), 200, R"({"a":1})", false},
    };
    for (const auto& c : cases) {
        const auto outcome = c.stub.outcome();
        ASSERT_TRUE(outcome.isSuccess());
        EXPECT_EQ(outcome.value().statusCode(), c.status);
        EXPECT_EQ(std::string(outcome.value().data().begin(), outcome.value().data().end()), c.body);
        EXPECT_FALSE(outcome.value().request());
        EXPECT_FALSE(outcome.value().metrics());
        EXPECT_EQ(outcome.value().response().has_value(), c.hasHTTPResponse);
    }
    for (const auto& unreadable : {folder.path() / "missing.json", folder.path()}) {
        EXPECT_EQ(StubResponse::fileResponse(200, unreadable).outcome().error(), TolvarNetworkError::invalidResponse());
    }
    EXPECT_EQ(StubResponse::networkError(TolvarNetworkError::pinningFailed()).outcome().error().kind(),
        TolvarNetworkError::Kind::pinningFailed);
}

TEST(Stub, DeliveryDelays)
{
    EXPECT_FALSE(Stub::noStub().answersRequests());
    EXPECT_FALSE(Stub::noStub().behavior.deliveryDelay());
    EXPECT_TRUE((Stub{StubBehavior::immediate(), StubResponse::none()}).answersRequests());
    EXPECT_EQ(StubBehavior::immediate().deliveryDelay(), 0);
    EXPECT_EQ(StubBehavior::delayed(2).deliveryDelay(), 2);
    EXPECT_EQ(StubBehavior::delayed(-1).deliveryDelay(), 0);
    EXPECT_EQ(StubBehavior::delayed(std::nan("")).deliveryDelay(), 0);
    for (int i = 0; i < 200; ++i) {
        const auto delay = *StubBehavior::randomDelay().deliveryDelay();
        EXPECT_GE(delay, 1);
        EXPECT_LE(delay, 5);
    }
}
