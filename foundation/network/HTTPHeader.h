#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::network {

// One header field of a request description.
class HTTPHeader {
public:
    enum class Kind { contentDisposition, accept, contentType, authorization, custom };

    static HTTPHeader contentDisposition(std::string value)
    {
        return {Kind::contentDisposition, {}, {std::move(value)}};
    }
    // One "Accept" field: the texts joined with ", ".
    static HTTPHeader accept(std::vector<std::string> types) { return {Kind::accept, {}, std::move(types)}; }
    static HTTPHeader contentType(std::string value) { return {Kind::contentType, {}, {std::move(value)}}; }
    // The value exactly as given: no scheme word is added.
    static HTTPHeader authorization(std::string value) { return {Kind::authorization, {}, {std::move(value)}}; }
    static HTTPHeader custom(std::string key, std::string value)
    {
        return {Kind::custom, std::move(key), {std::move(value)}};
    }

    // One custom header per entry.
    static std::vector<HTTPHeader> customHeaders(const std::map<std::string, std::string>& fields);
    // Accept and Content-Type "application/json".
    static std::vector<HTTPHeader> defaultHeaders();

    Kind kind() const { return kind_; }
    std::string name() const;
    std::string value() const;

    bool operator==(const HTTPHeader&) const = default;

private:
    HTTPHeader(Kind kind, std::string key, std::vector<std::string> values)
        : kind_(kind)
        , key_(std::move(key))
        , values_(std::move(values))
    {
    }

    Kind kind_;
    std::string key_;
    std::vector<std::string> values_;
};

// Header field names compare without regard to case (RFC 9110).
bool headerNamesEqual(std::string_view a, std::string_view b);

// True when the name is a token and the value holds no line break or NUL, so that the
// field cannot end early or smuggle another field into the request.
bool isValidHeaderField(std::string_view name, std::string_view value);

} // namespace foundation::network
