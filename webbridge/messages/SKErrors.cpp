#include "webbridge/messages/SKErrors.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace vitrane::webbridge {

namespace {

ErrorObject make(std::string_view kind, int kindNumber, int position, std::string description)
{
    ErrorObject error;
    error.domain = "SignKitErrorDomain." + std::string(kind);
    error.code = std::int64_t{100} * kindNumber + position;
    error.localizedDescription = std::move(description);
    return error;
}

template <typename Case> int position(Case errorCase)
{
    return static_cast<int>(errorCase);
}

} // namespace

ErrorObject errorObject(const SKErrors::Session& error)
{
    using C = SKErrors::Session::Case;
    std::string text;
    switch (error.errorCase()) {
    case C::notConfigured:
        // The trailing space is part of the description pages receive.
        text = "The session has not been configured for: " + error.text() + " ";
        break;
    case C::sessionInactive:
        text = "The session is not active.";
        break;
    case C::invalidConfiguration:
        text = "The session has either not been configured or the configuration is invalid.";
        break;
    }
    return make("Session", 1, position(error.errorCase()), std::move(text));
}

ErrorObject errorObject(const SKErrors::Loading& error)
{
    using C = SKErrors::Loading::Case;
    std::string text;
    switch (error.errorCase()) {
    case C::invalidURL:
        text = "The URL is invalid: " + error.url();
        break;
    case C::invalidRootDirectory:
        text = "The root directory is invalid.";
        break;
    case C::unableToFindHTMLPath:
        text = "Unable to find the path to the index.html file in the root directory.";
        break;
    }
    return make("Loading", 2, position(error.errorCase()), std::move(text));
}

ErrorObject errorObject(SKErrors::Serving error)
{
    using C = SKErrors::Serving;
    std::string text;
    switch (error) {
    case C::servingFailed:
        text = "Unable to server the requested web content.";
        break;
    case C::missingFilePath:
        text = "Missing the file path.";
        break;
    case C::invalidResponse:
        text = "Invalid response";
        break;
    case C::noData:
        text = "No data.";
        break;
    }
    return make("Serving", 3, position(error), std::move(text));
}

ErrorObject errorObject(SKErrors::Serializable error)
{
    using C = SKErrors::Serializable;
    return make("Serializable", 4, position(error),
        error == C::invalidAction ? "Invalid Action Type." : "Invalid JSON Object.");
}

ErrorObject errorObject(const SKErrors::Localization& error)
{
    auto made = make("Localization", 5, position(error.errorCase()),
        "Locale `" + error.locale() + "` is not available in " + error.currentRegion() + " region.");
    made.failureReason = "Package does not contain a region that supports " + error.locale() + ".";
    made.recoverySuggestion = "Add a region that supports the " + error.locale() + " locale in Package settings.";
    return made;
}

ErrorObject errorObject(SKErrors::MessageHandler error)
{
    auto made = make("MessageHandler", 6, position(error), "Failed to inject web view identifier into JSON message.");
    made.failureReason = "`ContentCoordinator.uiWebView` was not set.";
    return made;
}

std::string description(const SKErrors::Session& error)
{
    return errorObject(error).localizedDescription;
}
std::string description(const SKErrors::Loading& error)
{
    return errorObject(error).localizedDescription;
}
std::string description(SKErrors::Serving error)
{
    return errorObject(error).localizedDescription;
}
std::string description(SKErrors::Serializable error)
{
    return errorObject(error).localizedDescription;
}
std::string description(const SKErrors::Localization& error)
{
    return errorObject(error).localizedDescription;
}
std::string description(SKErrors::MessageHandler error)
{
    return errorObject(error).localizedDescription;
}

} // namespace vitrane::webbridge
