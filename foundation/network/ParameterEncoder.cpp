#include "foundation/network/ParameterEncoder.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <new>

#include <curl/curl.h>

#include "foundation/coding/Coding.h"
#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/URLRequest.h"

namespace foundation::network {

namespace {

std::string numberText(const boost::json::value& value)
{
    if (const auto* integer = value.if_int64())
        return std::to_string(*integer);
    if (const auto* unsignedInteger = value.if_uint64())
        return std::to_string(*unsignedInteger);
    // The shortest text that reads back as the same number: 42 for 42.0, 3.5.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get_double());
    return std::string(buffer, result.ptr);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::string replaced;
    replaced.reserve(text.size());
    std::size_t start = 0;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        replaced.append(text, start, at - start);
        replaced += to;
        start = at + from.size();
    }
    replaced.append(text, start);
    text = std::move(replaced);
}

} // namespace

std::optional<TolvarNetworkError> JSONParameterEncoder::encode(URLRequest& request, const Parameters& parameters) const
{
    auto text = coding::encode(parameters.object(), {.prettyPrinted = true});
    if (text.isFailure())
        return TolvarNetworkError::encodingFailed();
    request.setHTTPBody(std::vector<std::uint8_t>(text.value().begin(), text.value().end()));
    if (!request.value("Content-Type"))
        request.setValue("application/json", "Content-Type");
    return std::nullopt;
}

std::optional<TolvarNetworkError> URLParameterEncoder::encode(URLRequest& request, const Parameters& parameters) const
{
    if (!request.url())
        return TolvarNetworkError::missingURL();
    if (parameters.empty())
        return std::nullopt;

    // A method this client does not know always takes its parameters in the query.
    bool intoQuery = true;
    if (request.httpMethod()) {
        if (auto method = httpMethod(*request.httpMethod()))
            intoQuery = encodesParametersInURL(*method);
    }

    if (intoQuery) {
        const auto existing = request.url()->percentEncodedQuery();
        auto url = request.url()->settingPercentEncodedQuery((existing ? *existing + "&" : "") + query(parameters));
        if (!url)
            return TolvarNetworkError::missingURL();
        request.setURL(std::move(url));
        return std::nullopt;
    }

    if (request.httpBody())
        return TolvarNetworkError::encodingDestinationConflict();
    if (!request.value("Content-Type"))
        request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    const auto text = query(parameters);
    request.setHTTPBody(std::vector<std::uint8_t>(text.begin(), text.end()));
    return std::nullopt;
}

std::string URLParameterEncoder::query(const Parameters& parameters) const
{
    std::vector<const boost::json::key_value_pair*> members;
    for (const auto& member : parameters.object())
        members.push_back(&member);
    std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->key() < b->key(); });

    std::string text;
    for (const auto* member : members) {
        const std::string_view key(member->key().data(), member->key().size());
        for (const auto& [escapedKey, escapedValue] : queryComponents(key, member->value())) {
            if (!text.empty())
                text += '&';
            text += escapedKey + "=" + escapedValue;
        }
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> URLParameterEncoder::queryComponents(
    std::string_view key, const boost::json::value& value) const
{
    std::vector<std::pair<std::string, std::string>> components;
    const auto append = [&](const std::string& nestedKey, const boost::json::value& nested) {
        auto more = queryComponents(nestedKey, nested);
        components.insert(components.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    switch (value.kind()) {
    case boost::json::kind::object:
        for (const auto& member : value.get_object())
            append(
                std::string(key) + "[" + std::string(member.key().data(), member.key().size()) + "]", member.value());
        break;
    case boost::json::kind::array:
        for (const auto& element : value.get_array())
            append(arrayEncoding == ArrayEncoding::brackets ? std::string(key) + "[]" : std::string(key), element);
        break;
    case boost::json::kind::bool_: {
        const bool flag = value.get_bool();
        const char* text = boolEncoding == BoolEncoding::numeric ? (flag ? "1" : "0") : (flag ? "true" : "false");
        components.emplace_back(escape(key), text);
        break;
    }
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
        components.emplace_back(escape(key), escape(numberText(value)));
        break;
    case boost::json::kind::string:
        components.emplace_back(escape(key), escape({value.get_string().data(), value.get_string().size()}));
        break;
    case boost::json::kind::null:
        components.emplace_back(escape(key), "null");
        break;
    }
    return components;
}

std::string URLParameterEncoder::escape(std::string_view text)
{
    // libcurl keeps letters, digits and "-._~"; a query may also hold "/" and "?" as they are.
    // It takes an int length, so very long texts go in pieces (escaping is byte by byte).
    constexpr std::size_t piece = std::size_t(1) << 30;
    std::string result;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        const auto part = text.substr(at, piece);
        std::unique_ptr<char, decltype(&curl_free)> escaped(
            curl_easy_escape(nullptr, part.data(), static_cast<int>(part.size())), &curl_free);
        if (!escaped)
            throw std::bad_alloc();
        result += escaped.get();
    }
    replaceAll(result, "%2F", "/");
    replaceAll(result, "%3F", "?");
    return result;
}

bool URLParameterEncoder::encodesParametersInURL(HTTPMethod method) const
{
    switch (destination) {
    case EncoderDestination::methodDependent:
        return std::find(
                   perferredMethodsForEncodingQueryString.begin(), perferredMethodsForEncodingQueryString.end(), method)
            != perferredMethodsForEncodingQueryString.end();
    case EncoderDestination::queryString:
        return true;
    case EncoderDestination::httpBody:
        return false;
    }
    return true;
}

} // namespace foundation::network
