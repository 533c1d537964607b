#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace foundation::coding {
struct CodingError;
}

namespace vitrane::webbridge {

// An error in the form it travels in: to a page inside an error reply (its code and description)
// and to the application's error delegate.
struct ErrorObject {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;
    std::optional<std::string> failureReason;
    std::optional<std::string> recoverySuggestion;

    bool operator==(const ErrorObject&) const = default;
};

// A failure to read or write a bridge value: one fixed code per kind (docs/WEBBRIDGE.md lists
// them) in the domain below; the description says where and why.
inline constexpr const char* codingErrorDomain = "VitraneCodingErrorDomain";
ErrorObject errorObject(const foundation::coding::CodingError& error);

} // namespace vitrane::webbridge
