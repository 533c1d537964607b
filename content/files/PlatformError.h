#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vitrane::core {

// An error of the platform's kind: a domain, a code and texts under user-info keys. The content
// model raises the URL domain's errors for folders it cannot make or write and for JSON that is
// not a dictionary; the package errors give their texts in this form too.
struct PlatformError {
    // The URL-loading domain and the codes the content model uses of it.
    static constexpr std::string_view urlErrorDomain = "NSURLErrorDomain";
    enum URLErrorCode : int {
        cannotParseResponse = -1017,
        cannotCreateFile = -3000,
        cannotWriteToFile = -3003,
    };

    // The user-info keys of the texts.
    static constexpr std::string_view localizedDescriptionKey = "NSLocalizedDescription";
    static constexpr std::string_view localizedFailureReasonKey = "NSLocalizedFailureReason";
    static constexpr std::string_view localizedRecoverySuggestionKey = "NSLocalizedRecoverySuggestion";

    std::string domain;
    int code = 0;
    std::map<std::string, std::string, std::less<>> userInfo;

    // An error of the URL domain, with a description when one is given.
    static PlatformError url(URLErrorCode code, std::optional<std::string> description = std::nullopt);

    std::optional<std::string> text(std::string_view key) const;
    // The description under its key, else "The operation couldn't be completed. (<domain> error
    // <code>.)".
    std::string localizedDescription() const;
    std::optional<std::string> failureReason() const { return text(localizedFailureReasonKey); }
    std::optional<std::string> recoverySuggestion() const { return text(localizedRecoverySuggestionKey); }
    // What AnyError shows.
    std::string description() const { return localizedDescription(); }

    bool operator==(const PlatformError&) const = default;
};

} // namespace vitrane::core
