#pragma once

#include <map>
#include <optional>
#include <string>

#include "content/backend/HTTPStatusCode.h"
#include "content/backend/PresentableError.h"

namespace vitrane::core {

// The alert for a failed back-end request: the endpoint's texts, plus what the server said and
// which request failed. A plain value; copies are independent.
class UserNetworkError final : public PresentableError {
public:
    UserNetworkError(std::string title, std::string message,
        std::optional<std::string> recoverySuggestion = std::nullopt, std::optional<std::string> path = std::nullopt,
        std::optional<HTTPStatusCode> statusCode = std::nullopt);

    // "Unknown Error", "An unknown error has occurred.", nothing else.
    static UserNetworkError unknown();
    // Titled with the reason phrase of 401, "Your session has expired.", "Please log back in.",
    // status 401. Made once; every call returns a copy.
    static UserNetworkError sessionExpired();

    std::string title() const override { return title_; }
    std::string message() const override { return message_; }
    std::optional<std::string> recoverySuggestion() const override { return recoverySuggestion_; }
    const ModalResponseHandler& responseHandler() const override { return responseHandler_; }
    void setResponseHandler(ModalResponseHandler handler) override { responseHandler_ = std::move(handler); }

    void setTitle(std::string title) { title_ = std::move(title); }
    const std::optional<std::string>& serverMessage() const { return serverMessage_; }
    void setServerMessage(std::optional<std::string> message) { serverMessage_ = std::move(message); }
    // "GET: /api/v1/stores/" once the request manager has filled it.
    const std::optional<std::string>& path() const { return path_; }
    void setPath(std::optional<std::string> path) { path_ = std::move(path); }
    const std::optional<HTTPStatusCode>& statusCode() const { return statusCode_; }

    // The message, a blank and the suggestion when there is one (even empty), then two line
    // feeds and the server's text: between its first two double quotes when it has two, else
    // all of it.
    std::string detailedMessage() const;

    // Every field but the handler.
    bool operator==(const UserNetworkError& other) const;

private:
    std::string title_;
    std::string message_;
    std::optional<std::string> recoverySuggestion_;
    std::optional<std::string> serverMessage_;
    std::optional<std::string> path_;
    std::optional<HTTPStatusCode> statusCode_;
    ModalResponseHandler responseHandler_;
};

// An endpoint's table of alerts: one for any failure, and optionally one per status.
struct ErrorCollection {
    UserNetworkError defaultError;
    std::optional<std::map<HTTPStatusCode, UserNetworkError>> statusCodeErrors;

    // A copy of the entry for the code when there is one, else of the default error.
    UserNetworkError error(std::optional<HTTPStatusCode> statusCode) const;

    bool operator==(const ErrorCollection&) const = default;
};

} // namespace vitrane::core
