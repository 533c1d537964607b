#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace vitrane::core {

// An HTTP status that the back end's error tables can name: one of 74 recognised codes
// (100-103, 200-208, 226, 300-305, 307, 308, 400-418, 421-426, 428, 429, 431, 440, 444,
// 449-451, 495-511, 530, 599). Anything else has no HTTPStatusCode.
class HTTPStatusCode {
public:
    // The code for a response's integer status; nothing for an unrecognised one (209, 420, ...).
    static std::optional<HTTPStatusCode> fromStatus(int status);

    static HTTPStatusCode unauthorized() { return HTTPStatusCode(401); }

    int rawValue() const { return value_; }
    // The English reason phrase with every word capitalised, as alert titles show it
    // ("Unauthorized", "Not Found").
    std::string_view reasonPhrase() const;

    friend auto operator<=>(const HTTPStatusCode&, const HTTPStatusCode&) = default;

private:
    explicit HTTPStatusCode(int value)
        : value_(value)
    {
    }
    int value_;
};

} // namespace vitrane::core
