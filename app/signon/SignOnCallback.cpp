#include "app/signon/SignOnCallback.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "foundation/extensions/Base64.h"
#include "foundation/extensions/PercentDecoding.h"
#include "platform/support/UTF8.h"

namespace vitrane::app {

namespace {

std::string lowercase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && lowercase(text.substr(0, prefix.size())) == prefix;
}

// The query's parameters, decoded; the first of a repeated name counts.
std::map<std::string, std::string> parameters(std::string_view query)
{
    std::map<std::string, std::string> found;
    while (!query.empty()) {
        const auto end = query.find('&');
        const auto pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        auto name = foundation::percentDecoded(pair.substr(0, equals));
        auto value
            = equals == std::string_view::npos ? std::string() : foundation::percentDecoded(pair.substr(equals + 1));
        found.emplace(std::move(name), std::move(value));
    }
    return found;
}

std::optional<std::string> usableUserName(const std::string& name)
{
    if (name.empty() || name.size() > maxSignOnUserNameLength || !platform::isValidUTF8(name))
        return std::nullopt;
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return std::nullopt;
    return name;
}

} // namespace

SignOnResponse signOnWindowError(std::string description)
{
    return SignOnResponse{
        .error = SignOnError{std::string(signOnWindowErrorDomain), signOnWindowErrorCode, std::move(description)}};
}

std::string percentEncodedQueryValue(std::string_view value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out;
}

std::optional<std::string> signOnPageAddress(std::string_view signOnURL, const SignOnRequest& request)
{
    constexpr std::string_view https = "https://";
    if (signOnURL.size() <= https.size() || !startsWithNoCase(signOnURL, https)
        || signOnURL.find('#') != std::string_view::npos)
        return std::nullopt;
    std::string address(signOnURL);
    address += address.find('?') == std::string::npos ? '?' : '&';
    address += "service=" + percentEncodedQueryValue(signOnCallbackAddress);
    address += "&appID=" + std::to_string(request.appID);
    if (request.canUseFallbackAuth) {
        for (const auto& [name, value] : request.fallbackAuthClientParameters)
            address += "&" + percentEncodedQueryValue(name) + "=" + percentEncodedQueryValue(value);
    }
    return address;
}

bool isSignOnCallback(std::string_view address)
{
    return startsWithNoCase(address, std::string(signOnCallbackScheme) + ":");
}

std::optional<SignOnResponse> readSignOnCallback(std::string_view address)
{
    if (!isSignOnCallback(address))
        return std::nullopt;
    const auto fragment = address.find('#');
    if (fragment != std::string_view::npos)
        address = address.substr(0, fragment);
    const auto question = address.find('?');
    const auto target = address.substr(0, question);
    const auto query = question == std::string_view::npos ? std::string_view() : address.substr(question + 1);
    // The callback itself, with or without a closing "/".
    const auto lowered = lowercase(target);
    if (lowered != signOnCallbackAddress && lowered != std::string(signOnCallbackAddress) + "/")
        return signOnWindowError("The sign-on service answered at an unknown address.");

    const auto given = parameters(query);
    SignOnResponse response;
    response.authType = 0;
    if (const auto user = given.find("user"); user != given.end())
        response.userName = usableUserName(user->second);
    const auto ticket = given.find("ticket");
    if (ticket == given.end())
        return response;
    const auto& text = ticket->second;
    std::string decoded;
    if (text.empty() || text.size() > maxSignOnTicketLength || !foundation::base64Decode(text, decoded))
        return signOnWindowError("The sign-on service's ticket is not Base64.");
    response.serviceTicket = text;
    return response;
}

std::string signOnCallbackFor(std::string_view ticket, std::optional<std::string_view> user)
{
    std::string address(signOnCallbackAddress);
    address += "?ticket=" + percentEncodedQueryValue(ticket);
    if (user)
        address += "&user=" + percentEncodedQueryValue(*user);
    return address;
}

} // namespace vitrane::app
