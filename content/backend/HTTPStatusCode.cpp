#include "content/backend/HTTPStatusCode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vitrane::core {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 74> phrases = {{
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm A Teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {440, "Login Time-Out"},
    {444, "No Response"},
    {449, "Retry With"},
    {450, "Blocked By Parental Controls"},
    {451, "Unavailable For Legal Reasons"},
    {495, "SSL Certificate Error"},
    {496, "SSL Certificate Required"},
    {497, "HTTP Request Sent To HTTPS Port"},
    {498, "Invalid Token"},
    {499, "Client Closed Request"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {509, "Bandwidth Limit Exceeded"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
    {530, "Site Frozen"},
    {599, "Network Connect Timeout Error"},
}};

const std::pair<int, std::string_view>* entry(int status)
{
    const auto found = std::lower_bound(phrases.begin(), phrases.end(), status,
        [](const std::pair<int, std::string_view>& item, int code) { return item.first < code; });
    return found != phrases.end() && found->first == status ? &*found : nullptr;
}

} // namespace

std::optional<HTTPStatusCode> HTTPStatusCode::fromStatus(int status)
{
    if (!entry(status))
        return std::nullopt;
    return HTTPStatusCode(status);
}

std::string_view HTTPStatusCode::reasonPhrase() const
{
    const auto* found = entry(value_);
    return found ? found->second : std::string_view();
}

} // namespace vitrane::core
