#include "content/backend/UserNetworkError.h"

namespace vitrane::core {

UserNetworkError::UserNetworkError(std::string title, std::string message,
    std::optional<std::string> recoverySuggestion, std::optional<std::string> path,
    std::optional<HTTPStatusCode> statusCode)
    : title_(std::move(title))
    , message_(std::move(message))
    , recoverySuggestion_(std::move(recoverySuggestion))
    , path_(std::move(path))
    , statusCode_(statusCode)
{
}

UserNetworkError UserNetworkError::unknown()
{
    return UserNetworkError("Unknown Error", "An unknown error has occurred.");
}

UserNetworkError UserNetworkError::sessionExpired()
{
    // A function-local constant: made once, safely, by the first reader.
    static const UserNetworkError error(std::string(HTTPStatusCode::unauthorized().reasonPhrase()),
        "Your session has expired.", "Please log back in.", std::nullopt, HTTPStatusCode::unauthorized());
    return error;
}

std::string UserNetworkError::detailedMessage() const
{
    std::string text = message_;
    if (recoverySuggestion_)
        text += " " + *recoverySuggestion_;
    if (serverMessage_) {
        std::string_view server = *serverMessage_;
        if (const auto open = server.find('"'); open != std::string_view::npos) {
            if (const auto close = server.find('"', open + 1); close != std::string_view::npos)
                server = server.substr(open + 1, close - open - 1);
        }
        text += "\n\n";
        text += server;
    }
    return text;
}

bool UserNetworkError::operator==(const UserNetworkError& other) const
{
    return title_ == other.title_ && message_ == other.message_ && recoverySuggestion_ == other.recoverySuggestion_
        && serverMessage_ == other.serverMessage_ && path_ == other.path_ && statusCode_ == other.statusCode_;
}

UserNetworkError ErrorCollection::error(std::optional<HTTPStatusCode> statusCode) const
{
    if (statusCode && statusCodeErrors) {
        if (const auto found = statusCodeErrors->find(*statusCode); found != statusCodeErrors->end())
            return found->second;
    }
    return defaultError;
}

} // namespace vitrane::core
