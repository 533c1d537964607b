#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "platform/notifications/Notification.h"

namespace vitrane::core {

// The server's answer to a compare-link request. Every key is required.
struct CompareUrlResponse {
    // The link the QR code shows.
    std::string qrCode;
    // The link's identifier: the key of polls and the check of notifications.
    std::string uuid;

    bool operator==(const CompareUrlResponse&) const = default;
    static const foundation::coding::RecordCoding<CompareUrlResponse>& coding();
};

// The server's answer to a compare poll. Every key is required; only the device and the identifier
// are used.
struct PersonalizedComparePollResponse {
    std::string customSubClassCode;
    std::string uuid;
    std::string status;
    std::int64_t expiration = 0;
    std::string deviceId;

    bool operator==(const PersonalizedComparePollResponse&) const = default;
    static const foundation::coding::RecordCoding<PersonalizedComparePollResponse>& coding();
};

// The selection a remote notification carries, read from the "push" dictionary of its user
// information: its "category" must be "PERSONALIZED_COMPARE" and its "customSubClassCode" and
// "uuid" texts. Nothing is read from the top level.
struct PersonalizedComparePayload {
    std::string uuid;
    std::string customSubClassCode;

    // None when any of the entries is missing or of another type.
    static std::optional<PersonalizedComparePayload> make(const platform::UserInfo& userInfo);

    bool operator==(const PersonalizedComparePayload&) const = default;
};

// A JSON object as notification user information: objects as nested user information, texts as
// std::string, whole numbers as std::int64_t, other numbers as double, booleans as bool, arrays as
// std::vector<std::any> and null as an empty value. None for text that is no JSON object.
std::optional<platform::UserInfo> userInfoFromJSON(std::string_view text);

} // namespace vitrane::core
