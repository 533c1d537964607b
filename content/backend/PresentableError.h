#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/core/AnyError.h"

namespace vitrane::core {

// The platform's code of the button that closed an alert.
using ModalResponse = long;
using ModalResponseHandler = std::function<void(ModalResponse)>;

// An error meant for an alert: a title, a message, optional advice and who hears which button
// closed the alert.
class PresentableError {
public:
    virtual ~PresentableError() = default;
    virtual std::string title() const = 0;
    virtual std::string message() const = 0;
    virtual std::optional<std::string> recoverySuggestion() const = 0;
    virtual const ModalResponseHandler& responseHandler() const = 0;
    virtual void setResponseHandler(ModalResponseHandler handler) = 0;
    // So that it can be handed on wherever any error goes.
    std::string description() const { return message(); }

protected:
    PresentableError() = default;
    PresentableError(const PresentableError&) = default;
    PresentableError& operator=(const PresentableError&) = default;
};

// A general alert for any failure; UserError and UserAlert differ only in the default title.
template <typename Tag> class BasicUserError final : public PresentableError {
public:
    BasicUserError(std::string title, std::string message, std::optional<std::string> recoverySuggestion = std::nullopt,
        ModalResponseHandler responseHandler = {})
        : title_(std::move(title))
        , message_(std::move(message))
        , recoverySuggestion_(std::move(recoverySuggestion))
        , responseHandler_(std::move(responseHandler))
    {
    }
    // Titled "Error" (or "Alert"), the error's own description as message.
    explicit BasicUserError(const foundation::AnyError& error)
        : BasicUserError(std::string(Tag::defaultTitle), error.description())
    {
    }

    std::string title() const override { return title_; }
    std::string message() const override { return message_; }
    std::optional<std::string> recoverySuggestion() const override { return recoverySuggestion_; }
    const ModalResponseHandler& responseHandler() const override { return responseHandler_; }
    void setResponseHandler(ModalResponseHandler handler) override { responseHandler_ = std::move(handler); }
    void setTitle(std::string title) { title_ = std::move(title); }
    void setMessage(std::string message) { message_ = std::move(message); }
    void setRecoverySuggestion(std::optional<std::string> suggestion) { recoverySuggestion_ = std::move(suggestion); }

private:
    std::string title_;
    std::string message_;
    std::optional<std::string> recoverySuggestion_;
    ModalResponseHandler responseHandler_;
};

struct UserErrorTag {
    static constexpr const char* defaultTitle = "Error";
};
struct UserAlertTag {
    static constexpr const char* defaultTitle = "Alert";
};
using UserError = BasicUserError<UserErrorTag>;
using UserAlert = BasicUserError<UserAlertTag>;

} // namespace vitrane::core
