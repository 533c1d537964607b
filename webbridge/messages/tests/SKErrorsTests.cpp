#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/AnyError.h"
#include "webbridge/messages/SKErrors.h"

using namespace vitrane::webbridge;

TEST(SKErrors, EveryCaseHasItsDomainCodeAndDescription)
{
    struct Case {
        ErrorObject error;
        std::string domain;
        std::int64_t code;
        std::string description;
    };
    const std::string session = "SignKitErrorDomain.Session";
    const std::string loading = "SignKitErrorDomain.Loading";
    const std::string serving = "SignKitErrorDomain.Serving";
    const std::string serializable = "SignKitErrorDomain.Serializable";
    const std::vector<Case> cases = {
        {errorObject(SKErrors::Session::notConfigured("x")), session, 100,
            "The session has not been configured for: x "},
        {errorObject(SKErrors::Session::notConfigured("SKSessionMessageDelegate.didReceiveMessageLaunch(camera:)")),
            session, 100,
            "The session has not been configured for: SKSessionMessageDelegate.didReceiveMessageLaunch(camera:) "},
        {errorObject(SKErrors::Session::sessionInactive()), session, 101, "The session is not active."},
        {errorObject(SKErrors::Session::invalidConfiguration()), session, 102,
            "The session has either not been configured or the configuration is invalid."},
        {errorObject(SKErrors::Loading::invalidURL("a b")), loading, 200, "The URL is invalid: a b"},
        {errorObject(SKErrors::Loading::invalidRootDirectory()), loading, 201, "The root directory is invalid."},
        {errorObject(SKErrors::Loading::unableToFindHTMLPath()), loading, 202,
            "Unable to find the path to the index.html file in the root directory."},
        {errorObject(SKErrors::Serving::servingFailed), serving, 300, "Unable to server the requested web content."},
        {errorObject(SKErrors::Serving::missingFilePath), serving, 301, "Missing the file path."},
        {errorObject(SKErrors::Serving::invalidResponse), serving, 302, "Invalid response"},
        {errorObject(SKErrors::Serving::noData), serving, 303, "No data."},
        {errorObject(SKErrors::Serializable::invalidAction), serializable, 400, "Invalid Action Type."},
        {errorObject(SKErrors::Serializable::invalidJSON), serializable, 401, "Invalid JSON Object."},
        {errorObject(SKErrors::Localization::localeNotAvailable("fr_CA", "US")), "SignKitErrorDomain.Localization", 500,
            "Locale `fr_CA` is not available in US region."},
        {errorObject(SKErrors::MessageHandler::webViewIdentifierInjection), "SignKitErrorDomain.MessageHandler", 600,
            "Failed to inject web view identifier into JSON message."},
    };
    for (const auto& [error, domain, code, description] : cases) {
        EXPECT_EQ(error.domain, domain) << description;
        EXPECT_EQ(error.code, code) << description;
        EXPECT_EQ(error.localizedDescription, description);
    }
}

TEST(SKErrors, OnlyTwoCasesGiveAReasonOrSuggestion)
{
    const auto locale = errorObject(SKErrors::Localization::localeNotAvailable("fr_CA", "US"));
    EXPECT_EQ(locale.failureReason, "Package does not contain a region that supports fr_CA.");
    EXPECT_EQ(locale.recoverySuggestion, "Add a region that supports the fr_CA locale in Package settings.");

    const auto injection = errorObject(SKErrors::MessageHandler::webViewIdentifierInjection);
    EXPECT_EQ(injection.failureReason, "`ContentCoordinator.uiWebView` was not set.");
    EXPECT_FALSE(injection.recoverySuggestion);

    for (const auto& other : {errorObject(SKErrors::Serving::noData), errorObject(SKErrors::Session::sessionInactive()),
             errorObject(SKErrors::Loading::invalidURL("u"))}) {
        EXPECT_FALSE(other.failureReason) << other.localizedDescription;
        EXPECT_FALSE(other.recoverySuggestion) << other.localizedDescription;
    }
}

TEST(SKErrors, DescribeThemselvesWhereverTheyAreCarried)
{
    const foundation::AnyError carried = SKErrors::Session::notConfigured("y");
    EXPECT_EQ(carried.description(), "The session has not been configured for: y ");
    EXPECT_EQ(foundation::AnyError(SKErrors::Serving::noData).description(), "No data.");
    EXPECT_EQ(SKErrors::Session::notConfigured("a"), SKErrors::Session::notConfigured("a"));
    EXPECT_NE(SKErrors::Session::notConfigured("a"), SKErrors::Session::notConfigured("b"));
}
