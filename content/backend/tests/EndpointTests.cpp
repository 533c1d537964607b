#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/backend/Endpoint.h"
#include "content/backend/HTTPStatusCode.h"
#include "content/backend/PresentableError.h"
#include "content/backend/UserNetworkError.h"
#include "foundation/network/Response.h"
#include "foundation/network/TolvarNetworkError.h"

using namespace vitrane::core;
using foundation::network::HTTPMethod;
using foundation::network::RequestMode;
using foundation::network::RequestTask;
using foundation::network::Response;
using foundation::network::TolvarNetworkError;
using CachePolicy = Endpoint::CachePolicy;

namespace {

Endpoint described(std::string path, HTTPMethod method = HTTPMethod::GET, std::string description = "")
{
    return Endpoint(std::move(path), method, RequestTask::requestPlain(), {}, CachePolicy::useProtocolCachePolicy,
        RequestMode::requiresAuth, std::move(description));
}

// An endpoint that expects 401 for an expired sign-in.
Endpoint signedIn()
{
    ErrorCollection errors{UserNetworkError("Stores", "The stores could not be loaded."),
        std::map<HTTPStatusCode, UserNetworkError>{
            {HTTPStatusCode::unauthorized(), UserNetworkError::sessionExpired()}}};
    return Endpoint("/api/v1/stores/", HTTPMethod::GET, RequestTask::requestPlain(), {},
        CachePolicy::useProtocolCachePolicy, RequestMode::requiresAuth, std::move(errors));
}

TolvarNetworkError failed(int status, std::string body)
{
    return TolvarNetworkError::statusCode(Response(status, std::vector<std::uint8_t>(body.begin(), body.end())));
}

} // namespace

TEST(HTTPStatusCode, RecognisesExactlyTheSeventyFourCodes)
{
    int recognised = 0;
    for (int status = -1; status < 1000; ++status) {
        if (const auto code = HTTPStatusCode::fromStatus(status)) {
            ++recognised;
            EXPECT_EQ(code->rawValue(), status);
            EXPECT_FALSE(code->reasonPhrase().empty()) << status;
        }
    }
    EXPECT_EQ(recognised, 74);
    for (int status : {209, 306, 419, 420, 427, 430, 452, 494, 512, 529, 99, 600})
        EXPECT_FALSE(HTTPStatusCode::fromStatus(status)) << status;
    const std::pair<int, const char*> phrases[] = {{401, "Unauthorized"}, {404, "Not Found"}, {226, "IM Used"},
        {505, "HTTP Version Not Supported"}, {599, "Network Connect Timeout Error"}};
    for (const auto& [status, phrase] : phrases)
        EXPECT_EQ(HTTPStatusCode::fromStatus(status)->reasonPhrase(), phrase);
}

TEST(Endpoint, ConstructorsFillDescriptionAndDefaultError)
{
    const auto stores = described("/api/v1/stores/");
    EXPECT_EQ(stores.errorDescription(), "An error occurred when calling /api/v1/stores/");
    EXPECT_EQ(stores.userErrors(),
        (ErrorCollection{UserNetworkError("Error", "An error occurred when calling /api/v1/stores/"), std::nullopt}));
    const auto given = described("/api/v1/stores/", HTTPMethod::GET, "Stores failed");
    EXPECT_EQ(given.errorDescription(), "Stores failed");
    EXPECT_EQ(given.userErrors().defaultError.message(), "Stores failed");
    EXPECT_EQ(signedIn().errorDescription(), "");
    EXPECT_EQ(described("/api/v1/authenticate", HTTPMethod::POST).methodName(), "POST: /api/v1/authenticate");
    EXPECT_EQ(described("/api/v1/stores/").methodName(), "GET: /api/v1/stores/");
}

TEST(Endpoint, ChoosesTheErrorForTheStatus)
{
    const auto endpoint = signedIn();
    const auto expired = endpoint.userError(HTTPStatusCode::fromStatus(401));
    EXPECT_EQ(expired.title(), "Unauthorized");
    EXPECT_EQ(expired.message(), "Your session has expired.");
    EXPECT_EQ(expired.recoverySuggestion(), "Please log back in.");
    EXPECT_EQ(expired.statusCode(), HTTPStatusCode::unauthorized());
    EXPECT_FALSE(expired.serverMessage() || expired.path());

    const auto& fallback = endpoint.userErrors().defaultError;
    for (int status : {500, 209, 420})
        EXPECT_EQ(endpoint.userError(HTTPStatusCode::fromStatus(status)), fallback) << status;
    EXPECT_EQ(endpoint.userError(std::nullopt), fallback);
    // Without a table every status gives the default error.
    EXPECT_EQ(described("/x").userError(HTTPStatusCode::unauthorized()).title(), "Error");

    // A response's error gets the server's message and the method name; the endpoint keeps its own.
    const auto reported = endpoint.userError(failed(401, R"({"message":"Token \"abc\" expired"})"));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->title(), "Unauthorized");
    EXPECT_EQ(reported->serverMessage(), R"(Token "abc" expired)");
    EXPECT_EQ(reported->path(), "GET: /api/v1/stores/");
    EXPECT_EQ(reported->detailedMessage(), "Your session has expired. Please log back in.\n\nabc");
    EXPECT_FALSE(endpoint.userError(HTTPStatusCode::unauthorized()).path());
    EXPECT_EQ(endpoint.userError(failed(209, ""))->title(), "Stores");
    EXPECT_FALSE(endpoint.userError(TolvarNetworkError::requestCancelled()));
}

TEST(Endpoint, ServerMessageOnlyFromAStringMessage)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"({"message":"Store closed"})", "Store closed"},
        {R"({"message":""})", ""},
        {R"({"message":42})", std::nullopt},
        {R"({"message":null})", std::nullopt},
        {R"({"error":"Store closed"})", std::nullopt},
        {R"(["message"])", std::nullopt},
        {R"("message")", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(Endpoint::serverMessage(failed(400, body)), expected) << body;
    EXPECT_FALSE(Endpoint::serverMessage(TolvarNetworkError::missingURL()));
}

TEST(UserNetworkError, DetailedMessage)
{
    struct Case {
        std::optional<std::string> suggestion;
        std::optional<std::string> server;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Failed."},
        {"", std::nullopt, "Failed. "},
        {"Try again.", std::nullopt, "Failed. Try again."},
        {std::nullopt, "", "Failed.\n\n"},
        {std::nullopt, "plain text", "Failed.\n\nplain text"},
        {std::nullopt, R"(only "one quote)", "Failed.\n\nonly \"one quote"},
        {std::nullopt, R"(code "E42" and "E43")", "Failed.\n\nE42"},
        {std::nullopt, R"("")", "Failed.\n\n"},
        {"", "x", "Failed. \n\nx"},
    };
    for (const auto& test : cases) {
        UserNetworkError error("Error", "Failed.", test.suggestion);
        error.setServerMessage(test.server);
        EXPECT_EQ(error.detailedMessage(), test.expected);
    }
}

TEST(UserNetworkError, SharedValuesAndGeneralErrors)
{
    const auto unknown = UserNetworkError::unknown();
    EXPECT_EQ(unknown.title(), "Unknown Error");
    EXPECT_EQ(unknown.message(), "An unknown error has occurred.");
    EXPECT_FALSE(unknown.recoverySuggestion() || unknown.statusCode() || unknown.path() || unknown.serverMessage());

    // Changing a copy leaves the shared value as it was.
    auto copy = UserNetworkError::sessionExpired();
    copy.setTitle("Changed");
    copy.setPath("GET: /x");
    EXPECT_EQ(UserNetworkError::sessionExpired().title(), "Unauthorized");
    EXPECT_FALSE(UserNetworkError::sessionExpired().path());

    const foundation::AnyError cause = TolvarNetworkError::missingURL();
    EXPECT_EQ(UserError(cause).title(), "Error");
    EXPECT_EQ(UserAlert(cause).title(), "Alert");
    EXPECT_EQ(UserError(cause).message(), cause.description());
    ModalResponse heard = 0;
    UserAlert alert("T", "M");
    alert.setResponseHandler([&](ModalResponse response) { heard = response; });
    alert.responseHandler()(1000);
    EXPECT_EQ(heard, 1000);
}
