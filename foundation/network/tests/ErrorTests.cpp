#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/network/TolvarNetworkError.h"

using namespace foundation;
using namespace foundation::network;
using Kind = TolvarNetworkError::Kind;

namespace {
Response answer(int statusCode)
{
    return Response(statusCode, {'x'});
}
} // namespace

TEST(TolvarNetworkError, CodesAndDescriptions)
{
    struct Case {
        TolvarNetworkError error;
        int code;
        const char* description;
    };
    const Case cases[] = {
        {TolvarNetworkError::jsonMapping(answer(200)), 0, "Failed to map data to json"},
        {TolvarNetworkError::jsonSerializationNoDataAtKeyPath("a.b"), 1, "Data corresponding to the keyPath is null"},
        {TolvarNetworkError::objectMapping(std::runtime_error("bad"), answer(200)), 2,
            "Failed to map data to decodable object"},
        {TolvarNetworkError::parameterEncoding(std::runtime_error("anything")), 3, "nil"},
        {TolvarNetworkError::requestMapping(""), 4, "Failed to map request to URLRequest"},
        {TolvarNetworkError::statusCode(answer(500)), 5, "Invalid status code"},
        {TolvarNetworkError::unknown(std::runtime_error("disk full")), 6, "disk full"},
        {TolvarNetworkError::encodingFailed(), 7, "Encoding failed"},
        {TolvarNetworkError::encodingDestinationConflict(), 8,
            "Encoding destination conflict, please avoid encoding data into existing HTTPBody"},
        {TolvarNetworkError::invalidDataWithSuccessfulStatusCode(), 9,
            "Successful status code with failed to JSON mapping"},
        {TolvarNetworkError::invalidResponse(), 10, "Invalid response"},
        {TolvarNetworkError::missingURL(), 11, "Missing URL"},
        {TolvarNetworkError::parametersNil(), 12, "Parameters nil"},
        {TolvarNetworkError::pinningFailed(), 13, "Pinning validation failed"},
        {TolvarNetworkError::policyValidationFailed(), 14, "Setting policy for server trust failed"},
        {TolvarNetworkError::requestCancelled(), 15, "Request was cancelled"},
        {TolvarNetworkError::responseFailed(), 16, "Response from request operation failed"},
        {TolvarNetworkError::tokenRefreshFailed(), 17, "Could not complete request due to failed token refresh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorCode(), c.code);
        EXPECT_EQ(c.error.errorDescription(), c.description);
        EXPECT_EQ(c.error.errorUserInfo().localizedDescription, c.description);
        const bool carriesResponse = c.code == 0 || c.code == 2 || c.code == 5;
        const bool carriesError = c.code == 2 || c.code == 3 || c.code == 6;
        EXPECT_EQ(c.error.response().has_value(), carriesResponse) << c.code;
        EXPECT_EQ(c.error.underlyingError().has_value(), carriesError) << c.code;
        EXPECT_EQ(c.error.errorUserInfo().underlyingError.has_value(), carriesError) << c.code;
    }
    EXPECT_EQ(TolvarNetworkError::errorDomain(), "TolvarNetwork.TolvarNetworkError");
    EXPECT_EQ(TolvarNetworkError::statusCode(answer(503)).response()->statusCode(), 503);
    EXPECT_EQ(TolvarNetworkError::unknown(std::runtime_error("x")).underlyingError()->as<std::runtime_error>()->what(),
        std::string("x"));
}

TEST(TolvarNetworkError, Equality)
{
    struct Case {
        TolvarNetworkError left;
        TolvarNetworkError right;
        bool equal;
    };
    const Case cases[] = {
        {TolvarNetworkError::jsonMapping(answer(200)), TolvarNetworkError::jsonMapping(Response(200, {'y'})), true},
        {TolvarNetworkError::jsonMapping(answer(200)), TolvarNetworkError::jsonMapping(answer(201)), false},
        {TolvarNetworkError::statusCode(answer(404)), TolvarNetworkError::statusCode(answer(404)), true},
        {TolvarNetworkError::objectMapping(std::runtime_error("a"), answer(200)),
            TolvarNetworkError::objectMapping(std::runtime_error("a"), answer(200)), true},
        {TolvarNetworkError::objectMapping(std::runtime_error("a"), answer(200)),
            TolvarNetworkError::objectMapping(std::runtime_error("b"), answer(200)), false},
        {TolvarNetworkError::objectMapping(std::runtime_error("a"), answer(200)),
            TolvarNetworkError::objectMapping(std::runtime_error("a"), answer(500)), false},
        {TolvarNetworkError::parameterEncoding(std::runtime_error("a")),
            TolvarNetworkError::parameterEncoding(std::runtime_error("b")), false},
        {TolvarNetworkError::unknown(std::runtime_error("a")), TolvarNetworkError::unknown(std::runtime_error("a")),
            true},
        {TolvarNetworkError::requestMapping("a"), TolvarNetworkError::requestMapping("a"), true},
        {TolvarNetworkError::requestMapping("a"), TolvarNetworkError::requestMapping("b"), false},
        {TolvarNetworkError::jsonSerializationNoDataAtKeyPath("a"),
            TolvarNetworkError::jsonSerializationNoDataAtKeyPath("b"), true},
        {TolvarNetworkError::missingURL(), TolvarNetworkError::missingURL(), true},
        {TolvarNetworkError::missingURL(), TolvarNetworkError::requestCancelled(), false},
        // Different cases compare by their descriptions.
        {TolvarNetworkError::unknown(std::runtime_error("Failed to map data to json")),
            TolvarNetworkError::jsonMapping(answer(200)), true},
        {TolvarNetworkError::unknown(std::runtime_error("Request was cancelled")),
            TolvarNetworkError::requestCancelled(), true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << "case " << i;
        EXPECT_EQ(cases[i].right == cases[i].left, cases[i].equal) << "case " << i;
    }
}
