#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "webbridge/messages/ErrorObject.h"

namespace vitrane::app {

// The failures of the web bridge's application side.
struct SignKitManagerErrors {
    SignKitManagerErrors() = delete;

    // A content reset asked for by a page could not be done. Codes 1000 to 1003 in the order of
    // the cases.
    class Reset {
    public:
        static constexpr std::string_view errorDomain = "SignKitManagerErrorDomain.Reset";

        enum class Case { invalidIdentifier, packageNotFound, contentProviderNotFound, webViewsNotFound };

        // The text is kept as the page sent it.
        static Reset invalidIdentifier(std::string identifier)
        {
            return Reset(Case::invalidIdentifier, std::move(identifier));
        }
        static Reset packageNotFound() { return Reset(Case::packageNotFound); }
        static Reset contentProviderNotFound() { return Reset(Case::contentProviderNotFound); }
        static Reset webViewsNotFound() { return Reset(Case::webViewsNotFound); }

        Case errorCase() const { return case_; }
        const std::string& identifier() const { return identifier_; }
        int code() const { return 1000 + static_cast<int>(case_); }
        std::string errorDescription() const;
        // None for packageNotFound and contentProviderNotFound.
        std::optional<std::string> failureReason() const;
        std::optional<std::string> recoverySuggestion() const;
        // The form a page receives in its error reply.
        webbridge::ErrorObject errorObject() const;

        bool operator==(const Reset&) const = default;

    private:
        explicit Reset(Case errorCase, std::string identifier = {})
            : case_(errorCase)
            , identifier_(std::move(identifier))
        {
        }
        Case case_;
        std::string identifier_;
    };
};

} // namespace vitrane::app
