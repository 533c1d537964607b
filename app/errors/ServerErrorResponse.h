#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/coding/RecordCoding.h"

namespace vitrane::app {

// The content server's JSON error body. Every field but the localisation key is required.
struct ServerErrorResponse {
    std::int64_t status = 0;
    std::string message;
    std::int64_t timestamp = 0;
    std::string path;
    std::string error;
    std::optional<std::string> localizationKey;

    // The translation of "QVX." + localizationKey when there is one, else the message, else the
    // error, else "Status Code: " and the status.
    std::string displayMessage() const;
    // The text that shows staff the server's refusal: the same rule under its other name.
    std::string userMessage() const { return displayMessage(); }

    bool operator==(const ServerErrorResponse&) const = default;

    static const foundation::coding::RecordCoding<ServerErrorResponse>& coding();
};

} // namespace vitrane::app
