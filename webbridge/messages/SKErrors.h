#pragma once

#include <string>
#include <utility>

#include "webbridge/messages/ErrorObject.h"

namespace vitrane::webbridge {

// The bridge's errors, one type per kind. Each kind has a fixed domain ("SignKitErrorDomain."
// and the kind) and codes 100 times the kind's number plus the case's position; errorObject()
// gives the form a page or the application's error delegate receives.
struct SKErrors {
    SKErrors() = delete;

    class Session {
    public:
        enum class Case { notConfigured, sessionInactive, invalidConfiguration };

        // The text names what was not configured, e.g. "SKSessionMessageDelegate.didReceiveMessageLaunch(camera:)".
        static Session notConfigured(std::string text) { return Session(Case::notConfigured, std::move(text)); }
        static Session sessionInactive() { return Session(Case::sessionInactive); }
        static Session invalidConfiguration() { return Session(Case::invalidConfiguration); }

        Case errorCase() const { return case_; }
        const std::string& text() const { return text_; }
        bool operator==(const Session&) const = default;

    private:
        explicit Session(Case errorCase, std::string text = {})
            : case_(errorCase)
            , text_(std::move(text))
        {
        }
        Case case_;
        std::string text_;
    };

    class Loading {
    public:
        enum class Case { invalidURL, invalidRootDirectory, unableToFindHTMLPath };

        static Loading invalidURL(std::string url) { return Loading(Case::invalidURL, std::move(url)); }
        static Loading invalidRootDirectory() { return Loading(Case::invalidRootDirectory); }
        static Loading unableToFindHTMLPath() { return Loading(Case::unableToFindHTMLPath); }

        Case errorCase() const { return case_; }
        const std::string& url() const { return url_; }
        bool operator==(const Loading&) const = default;

    private:
        explicit Loading(Case errorCase, std::string url = {})
            : case_(errorCase)
            , url_(std::move(url))
        {
        }
        Case case_;
        std::string url_;
    };

    enum class Serving { servingFailed, missingFilePath, invalidResponse, noData };

    enum class Serializable { invalidAction, invalidJSON };

    class Localization {
    public:
        enum class Case { localeNotAvailable };

        static Localization localeNotAvailable(std::string locale, std::string currentRegion)
        {
            return Localization(std::move(locale), std::move(currentRegion));
        }

        Case errorCase() const { return Case::localeNotAvailable; }
        const std::string& locale() const { return locale_; }
        const std::string& currentRegion() const { return currentRegion_; }
        bool operator==(const Localization&) const = default;

    private:
        Localization(std::string locale, std::string currentRegion)
            : locale_(std::move(locale))
            , currentRegion_(std::move(currentRegion))
        {
        }
        std::string locale_;
        std::string currentRegion_;
    };

    enum class MessageHandler { webViewIdentifierInjection };
};

ErrorObject errorObject(const SKErrors::Session& error);
ErrorObject errorObject(const SKErrors::Loading& error);
ErrorObject errorObject(SKErrors::Serving error);
ErrorObject errorObject(SKErrors::Serializable error);
ErrorObject errorObject(const SKErrors::Localization& error);
ErrorObject errorObject(SKErrors::MessageHandler error);

// The localized description (also what foundation::AnyError shows).
std::string description(const SKErrors::Session& error);
std::string description(const SKErrors::Loading& error);
std::string description(SKErrors::Serving error);
std::string description(SKErrors::Serializable error);
std::string description(const SKErrors::Localization& error);
std::string description(SKErrors::MessageHandler error);

} // namespace vitrane::webbridge
