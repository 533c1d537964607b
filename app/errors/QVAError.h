#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/errors/ServerErrorResponse.h"

namespace vitrane::app {

// The application's text lookup: the translation of a key, else the given default. Until the
// localisation manager installs itself, every key gives its default.
using LocalizedStringLookup = std::function<std::string(std::string_view key, std::string_view defaultValue)>;
void setLocalizedStringLookup(LocalizedStringLookup lookup);
std::string localizedString(std::string_view key, std::string_view defaultValue);

// The application's errors for set-up, registration, downloads and videos, each with its user-facing
// description.
class QVAError {
public:
    enum class Kind {
        serverError, // carries the server's error body
        unknown,
        storeNotSelected,
        productSetNotSelected,
        serialNumberMissing,
        productModelIdentifierMissing,
        deviceNotDocked,
        deviceNotPowered,
        fileHashMismatch,
        noMatchingPublishedVideos,
        videoSurrogateDeviceTypeNotFound,
    };

    static QVAError serverError(ServerErrorResponse response) { return QVAError(std::move(response)); }
    QVAError(Kind kind)
        : kind_(kind)
    {
    }

    Kind kind() const { return kind_; }
    const std::optional<ServerErrorResponse>& response() const { return response_; }

    // The translated text of the case's key (default text built in); for a server error the
    // body's display message.
    std::string errorDescription() const;
    // The same, for holders of any error (foundation::AnyError).
    std::string description() const { return errorDescription(); }
    // The key and default text of a case without payload (empty for serverError).
    static std::string_view localizationKey(Kind kind);
    static std::string_view defaultDescription(Kind kind);

    bool operator==(const QVAError&) const = default;

private:
    explicit QVAError(ServerErrorResponse response)
        : kind_(Kind::serverError)
        , response_(std::move(response))
    {
    }

    Kind kind_;
    std::optional<ServerErrorResponse> response_;
};

} // namespace vitrane::app
