#include "foundation/network/HTTPURLResponse.h"

#include <algorithm>

#include "foundation/network/HTTPHeader.h"

namespace foundation::network {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "HTTP/1.1 200 OK", "HTTP/2 404": the three digits after the first blank.
std::optional<int> statusCodeOfStatusLine(std::string_view line)
{
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos || line.size() < blank + 4)
        return std::nullopt;
    const auto digits = line.substr(blank + 1, 3);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (line.size() > blank + 4 && line[blank + 4] != ' ')
        return std::nullopt;
    return (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
}

} // namespace

HTTPURLResponse::HTTPURLResponse(
    std::optional<URL> url, int statusCode, const std::vector<HTTPHeaderField>& headerFields)
    : url_(std::move(url))
    , statusCode_(statusCode)
{
    for (const auto& field : headerFields) {
        auto existing = std::find_if(headerFields_.begin(), headerFields_.end(),
            [&](const HTTPHeaderField& kept) { return headerNamesEqual(kept.name, field.name); });
        if (existing == headerFields_.end())
            headerFields_.push_back(field);
        else
            existing->value += ", " + field.value;
    }
}

std::optional<std::string> HTTPURLResponse::value(std::string_view headerName) const
{
    for (const auto& field : headerFields_) {
        if (headerNamesEqual(field.name, headerName))
            return field.value;
    }
    return std::nullopt;
}

void HTTPHeaderParser::addLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty())
        return;
    if (line.starts_with("HTTP/")) {
        statusCode_ = statusCodeOfStatusLine(line);
        fields_.clear();
        return;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        // An obsolete folded continuation of the previous field's value.
        const auto more = trimmed(line);
        if (!fields_.empty() && isValidHeaderField(fields_.back().name, more))
            (fields_.back().value += ' ') += more;
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    const auto name = line.substr(0, colon);
    const auto value = trimmed(line.substr(colon + 1));
    if (!isValidHeaderField(name, value))
        return;
    fields_.push_back({std::string(name), std::string(value)});
}

std::optional<HTTPURLResponse> HTTPHeaderParser::response(std::optional<URL> url) const
{
    if (!statusCode_)
        return std::nullopt;
    return HTTPURLResponse(std::move(url), *statusCode_, fields_);
}

} // namespace foundation::network
