#include "foundation/network/LogSettings.h"

#include <algorithm>

#include <boost/json/value.hpp>

#include "foundation/json/JSON.h"
#include "foundation/network/HTTPHeader.h"
#include "foundation/network/Response.h"
#include "foundation/network/detail/TextForms.h"

namespace foundation::network {

namespace {

const char* name(MetricsDescription description)
{
    switch (description) {
    case MetricsDescription::compact:
        return "compact";
    case MetricsDescription::detailed:
        return "detailed";
    case MetricsDescription::none:
        return "none";
    }
    return "";
}

// The strings (names and values) of JSON text. A member named twice in one object is in the text
// but not in its reading, which keeps the last: the reading written out then has fewer strings.
std::size_t stringsIn(std::string_view text)
{
    std::size_t count = 0;
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (inside && text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            count += inside ? 0 : 1;
            inside = !inside;
        }
    }
    return count;
}

bool listsHeader(const std::vector<std::string>& names, std::string_view name)
{
    return std::any_of(
        names.begin(), names.end(), [&](const std::string& listed) { return headerNamesEqual(listed, name); });
}

} // namespace

LogSettings::LogSettings(bool shouldAllowLogging, MetricsDescription metricsDescription, std::string redactedValue,
    LogOptions logOptions, std::vector<std::string> redactedRequestHeaderKeys,
    std::vector<std::string> redactedRequestBodyKeys, std::vector<std::string> redactedResponseHeaderKeys,
    std::vector<std::string> redactedResponseBodyKeys, bool redactsKnownSecrets)
    : shouldAllowLogging_(shouldAllowLogging)
    , metricsDescription_(metricsDescription)
    , redactedValue_(std::move(redactedValue))
    , logOptions_(logOptions)
    , redactedRequestHeaderKeys_(std::move(redactedRequestHeaderKeys))
    , redactedRequestBodyKeys_(std::move(redactedRequestBodyKeys))
    , redactedResponseHeaderKeys_(std::move(redactedResponseHeaderKeys))
    , redactedResponseBodyKeys_(std::move(redactedResponseBodyKeys))
    , redactsKnownSecrets_(redactsKnownSecrets)
{
}

const std::shared_ptr<const LogSettings>& LogSettings::defaultSettings()
{
    static const auto settings = std::make_shared<const LogSettings>(true, MetricsDescription::compact, "",
        LogOptions::all, std::vector<std::string>(), std::vector<std::string>(), std::vector<std::string>(),
        std::vector<std::string>());
    return settings;
}

const std::vector<std::string>& LogSettings::knownSecretHeaderNames()
{
    static const std::vector<std::string> names = {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie",
        "X-Vastel-Client-QVX-Token", "X-Vastel-Client-Access-Key"};
    return names;
}

const std::vector<std::string>& LogSettings::knownSecretBodyKeys()
{
    static const std::vector<std::string> keys = {"password", "secret", "token", "accessToken", "refreshToken",
        "access_token", "refresh_token", "client_secret", "qvxToken", "dsToken", "sharedSecret",
        "deviceSharedSecretKey", "encryptionKey", "serviceTicket", "authServiceTicket"};
    return keys;
}

std::string LogSettings::description() const
{
    return std::string("<shouldAllowLogging: ") + (shouldAllowLogging_ ? "true" : "false")
        + ",\n metricsDescription: " + name(metricsDescription_) + ",\n redactedValue: " + redactedValue_
        + ",\n logOptions: LogOptions(rawValue: " + std::to_string(logOptions_.rawValue) + ")"
        + ",\n redactedRequestHeaderKeys: " + detail::listText(redactedRequestHeaderKeys_)
        + ",\n redactedRequestBodyKeys: " + detail::listText(redactedRequestBodyKeys_)
        + ",\n redactedResponseHeaderKeys: " + detail::listText(redactedResponseHeaderKeys_)
        + ",\n redactedResponseBodyKeys: " + detail::listText(redactedResponseBodyKeys_) + ">";
}

std::string LogSettings::shownURL(const URL& url) const
{
    // An empty redacted value would read as an empty parameter.
    return url.redactedString(redactedValue_.empty() ? URL::defaultURLRedaction : std::string_view(redactedValue_));
}

std::vector<HTTPHeaderField> LogSettings::shownRequestHeaders(const std::vector<HTTPHeaderField>& fields) const
{
    return shownHeaders(redactedRequestHeaderKeys_, fields);
}

std::vector<HTTPHeaderField> LogSettings::shownResponseHeaders(const std::vector<HTTPHeaderField>& fields) const
{
    return shownHeaders(redactedResponseHeaderKeys_, fields);
}

std::vector<HTTPHeaderField> LogSettings::shownHeaders(
    const std::vector<std::string>& listed, const std::vector<HTTPHeaderField>& fields) const
{
    std::vector<HTTPHeaderField> shown;
    shown.reserve(fields.size());
    for (const auto& field : fields) {
        const bool secret = listsHeader(listed, field.name)
            || (redactsKnownSecrets_ && listsHeader(knownSecretHeaderNames(), field.name));
        shown.push_back({field.name, secret ? redactedValue_ : field.value});
    }
    return shown;
}

namespace {

std::vector<std::string> bodyKeys(const std::vector<std::string>& listed, bool withKnownSecrets)
{
    auto keys = listed;
    if (withKnownSecrets)
        keys.insert(keys.end(), LogSettings::knownSecretBodyKeys().begin(), LogSettings::knownSecretBodyKeys().end());
    return keys;
}

std::optional<std::string> shownBody(
    const std::vector<std::uint8_t>& body, const std::vector<std::string>& keys, const std::string& replacement)
{
    auto parsed = JSON::object(std::span<const std::uint8_t>(body));
    if (!parsed)
        return std::nullopt;
    return JSON::prettyString(JSON::redacting(keys, *parsed, replacement)).value_or("");
}

} // namespace

std::optional<std::string> LogSettings::shownRequestBody(const std::vector<std::uint8_t>& body) const
{
    return shownBody(body, bodyKeys(redactedRequestBodyKeys_, redactsKnownSecrets_), redactedValue_);
}

std::optional<std::string> LogSettings::shownResponseBody(const std::vector<std::uint8_t>& body) const
{
    return shownBody(body, bodyKeys(redactedResponseBodyKeys_, redactsKnownSecrets_), redactedValue_);
}

std::string LogSettings::shownRequestBodyText(const std::vector<std::uint8_t>& body) const
{
    if (auto parsed = JSON::object(std::span<const std::uint8_t>(body))) {
        const auto keys = bodyKeys(redactedRequestBodyKeys_, redactsKnownSecrets_);
        // The body is shown as it is only without any key to redact and when its reading holds
        // all of it: a member named twice reads as its last value, so a secret in an earlier one
        // (at any depth) would show although the reading has none.
        const auto reading = JSON::string(*parsed);
        const std::string_view raw(reinterpret_cast<const char*>(body.data()), body.size());
        if (JSON::removing(keys, *parsed) != *parsed || !reading || stringsIn(*reading) != stringsIn(raw)) {
            if (auto text = JSON::string(JSON::redacting(keys, *parsed, redactedValue_)))
                return *text;
        }
    }
    return detail::utf8Text(body);
}

std::string LogSettings::requestLogText(
    const URLRequest& request, const std::optional<std::vector<HTTPHeaderField>>& additionalHeaders) const
{
    if (!request.url() || !request.httpMethod())
        return "[Request] nil";
    std::vector<std::string> lines = {"\r"};
    if (logOptions_.contains(LogOptions::requestLine))
        lines.push_back("[Request:] " + *request.httpMethod() + " " + shownURL(*request.url()));
    const auto addHeaderLines = [&](const std::vector<HTTPHeaderField>& fields) {
        for (const auto& field : shownRequestHeaders(fields))
            lines.push_back("\t" + field.name + ": " + field.value);
    };
    if (logOptions_.contains(LogOptions::requestHeaders)) {
        lines.push_back("[Request Headers]");
        addHeaderLines(request.allHTTPHeaderFields());
    }
    if (logOptions_.contains(LogOptions::additionalHeaders)) {
        lines.push_back("[Additional Headers]");
        if (additionalHeaders)
            addHeaderLines(*additionalHeaders);
    }
    if (logOptions_.contains(LogOptions::requestBody) && request.httpBody()) {
        if (auto body = shownRequestBody(*request.httpBody())) {
            lines.push_back("[Request Body]");
            if (!body->empty())
                lines.push_back(std::move(*body));
        }
    }
    return detail::joined(lines, "\n");
}

std::string LogSettings::responseLogText(const Response& response) const
{
    std::vector<std::string> lines = {"\r"};
    const auto& sent = response.request();
    if (logOptions_.contains(LogOptions::responseRequestLine) && sent && sent->url() && sent->httpMethod())
        lines.push_back("[Request:] " + *sent->httpMethod() + " " + shownURL(*sent->url()));
    if (response.response())
        lines.push_back("[Status Code:] " + std::to_string(response.response()->statusCode()));
    if (logOptions_.contains(LogOptions::responseHeaders)) {
        lines.push_back("[Response Headers]");
        if (response.response()) {
            for (const auto& field : shownResponseHeaders(response.response()->allHeaderFields()))
                lines.push_back("\t" + field.name + ": " + field.value);
        }
    }
    if (logOptions_.contains(LogOptions::responseBody)) {
        if (auto body = shownResponseBody(response.data())) {
            lines.push_back("[Response Data]");
            if (!body->empty())
                lines.push_back(std::move(*body));
        }
    }
    if (response.metrics()) {
        if (metricsDescription_ == MetricsDescription::compact)
            lines.push_back(response.metrics()->description());
        else if (metricsDescription_ == MetricsDescription::detailed)
            lines.push_back(response.metrics()->detailedDescription());
    }
    return detail::joined(lines, "\n");
}

} // namespace foundation::network
