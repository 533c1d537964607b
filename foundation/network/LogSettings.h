#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/network/URLRequest.h"

namespace foundation::network {

class Response;

// Which metrics text ends the log text of a response.
enum class MetricsDescription { compact, detailed, none };

// What the HTTP client logs about requests and responses, and what it hides. Made once by
// the owner of a network manager and never changed.
class LogSettings {
public:
    // The sections of the request and response log texts, as a set of bits.
    struct LogOptions {
        std::int64_t rawValue = 0;

        constexpr LogOptions() = default;
        constexpr explicit LogOptions(std::int64_t raw)
            : rawValue(raw)
        {
        }
        constexpr LogOptions(std::initializer_list<LogOptions> members)
        {
            for (auto member : members)
                rawValue |= member.rawValue;
        }

        static const LogOptions requestLine;
        static const LogOptions requestHeaders;
        static const LogOptions requestBody;
        static const LogOptions responseRequestLine;
        static const LogOptions responseHeaders;
        static const LogOptions responseBody;
        static const LogOptions additionalHeaders;
        static const LogOptions all;
        static const LogOptions linesAndAdditionalHeaders;
        static const LogOptions responseLineAndAdditionalHeaders;

        constexpr bool isEmpty() const { return rawValue == 0; }
        // True when every bit of the argument is set.
        constexpr bool contains(LogOptions member) const { return (rawValue & member.rawValue) == member.rawValue; }
        constexpr bool isSuperset(LogOptions other) const { return contains(other); }
        // Adds the member; true when it was not there before.
        constexpr std::pair<bool, LogOptions> insert(LogOptions member)
        {
            const bool wasAbsent = !contains(member);
            rawValue |= member.rawValue;
            return {wasAbsent, member};
        }
        // Removes the member; the bits that were present, absent when none were.
        constexpr std::optional<LogOptions> remove(LogOptions member)
        {
            const LogOptions present(rawValue & member.rawValue);
            rawValue &= ~member.rawValue;
            return present.isEmpty() ? std::nullopt : std::optional<LogOptions>(present);
        }

        constexpr friend LogOptions operator|(LogOptions a, LogOptions b)
        {
            return LogOptions(a.rawValue | b.rawValue);
        }
        constexpr friend LogOptions operator&(LogOptions a, LogOptions b)
        {
            return LogOptions(a.rawValue & b.rawValue);
        }
        constexpr friend LogOptions operator^(LogOptions a, LogOptions b)
        {
            return LogOptions(a.rawValue ^ b.rawValue);
        }
        constexpr friend LogOptions operator-(LogOptions a, LogOptions b)
        {
            return LogOptions(a.rawValue & ~b.rawValue);
        }
        constexpr bool operator==(const LogOptions&) const = default;
    };

    // Values are redacted for the listed names and keys, and always for well-known secrets
    // (credentials, cookies, session tokens, keys) unless redactsKnownSecrets is false.
    LogSettings(bool shouldAllowLogging, MetricsDescription metricsDescription, std::string redactedValue,
        LogOptions logOptions, std::vector<std::string> redactedRequestHeaderKeys,
        std::vector<std::string> redactedRequestBodyKeys, std::vector<std::string> redactedResponseHeaderKeys,
        std::vector<std::string> redactedResponseBodyKeys, bool redactsKnownSecrets = true);

    // Logging on, compact metrics, every section, "" for redacted values, and only the
    // well-known secrets redacted. Made once, on first use.
    static const std::shared_ptr<const LogSettings>& defaultSettings();

    // Header names and body keys redacted whatever the lists say.
    static const std::vector<std::string>& knownSecretHeaderNames();
    static const std::vector<std::string>& knownSecretBodyKeys();

    bool shouldAllowLogging() const { return shouldAllowLogging_; }
    MetricsDescription metricsDescription() const { return metricsDescription_; }
    const std::string& redactedValue() const { return redactedValue_; }
    LogOptions logOptions() const { return logOptions_; }
    const std::vector<std::string>& redactedRequestHeaderKeys() const { return redactedRequestHeaderKeys_; }
    const std::vector<std::string>& redactedRequestBodyKeys() const { return redactedRequestBodyKeys_; }
    const std::vector<std::string>& redactedResponseHeaderKeys() const { return redactedResponseHeaderKeys_; }
    const std::vector<std::string>& redactedResponseBodyKeys() const { return redactedResponseBodyKeys_; }
    bool redactsKnownSecrets() const { return redactsKnownSecrets_; }

    // "<shouldAllowLogging: true,\n metricsDescription: compact, ...>"
    std::string description() const;

    // The log text of an outgoing request; additionalHeaders are the ones the session adds
    // to every request.
    std::string requestLogText(
        const URLRequest& request, const std::optional<std::vector<HTTPHeaderField>>& additionalHeaders) const;
    // The log text of a response.
    std::string responseLogText(const Response& response) const;

    // An address as a log shows it: no user information, query values and fragment replaced by
    // the redacted value (or "<redacted>" when that is empty), query names kept.
    std::string shownURL(const URL& url) const;

    // The fields as a log shows them: the redacted value for listed or secret names (compared
    // without regard to case), the value itself otherwise.
    std::vector<HTTPHeaderField> shownRequestHeaders(const std::vector<HTTPHeaderField>& fields) const;
    std::vector<HTTPHeaderField> shownResponseHeaders(const std::vector<HTTPHeaderField>& fields) const;
    // The body as a log shows it: absent when it is not JSON, else the JSON with listed and
    // secret keys (compared exactly) redacted, pretty-printed (empty when the JSON is a lone
    // value, which cannot be written as a document).
    std::optional<std::string> shownRequestBody(const std::vector<std::uint8_t>& body) const;
    std::optional<std::string> shownResponseBody(const std::vector<std::uint8_t>& body) const;
    // A body for a debug text: JSON holding secret keys with them redacted (compact), other
    // bytes (JSON without secret keys too) as UTF-8 text.
    std::string shownRequestBodyText(const std::vector<std::uint8_t>& body) const;

private:
    std::vector<HTTPHeaderField> shownHeaders(
        const std::vector<std::string>& listed, const std::vector<HTTPHeaderField>& fields) const;

    bool shouldAllowLogging_;
    MetricsDescription metricsDescription_;
    std::string redactedValue_;
    LogOptions logOptions_;
    std::vector<std::string> redactedRequestHeaderKeys_;
    std::vector<std::string> redactedRequestBodyKeys_;
    std::vector<std::string> redactedResponseHeaderKeys_;
    std::vector<std::string> redactedResponseBodyKeys_;
    bool redactsKnownSecrets_;
};

inline constexpr LogSettings::LogOptions LogSettings::LogOptions::requestLine(1);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::requestHeaders(2);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::requestBody(4);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::responseRequestLine(8);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::responseHeaders(16);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::responseBody(32);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::additionalHeaders(64);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::all(127);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::linesAndAdditionalHeaders(73);
inline constexpr LogSettings::LogOptions LogSettings::LogOptions::responseLineAndAdditionalHeaders(72);

} // namespace foundation::network
