#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/network/URL.h"
#include "foundation/network/URLRequest.h"

namespace foundation::network {

// The HTTP answer to a request: status code and header fields, without the body.
class HTTPURLResponse {
public:
    // Fields named alike (whatever their case) are joined into one with ", ", under the
    // first field's spelling, as HTTP allows for lists.
    HTTPURLResponse(std::optional<URL> url, int statusCode, const std::vector<HTTPHeaderField>& headerFields);

    const std::optional<URL>& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    const std::vector<HTTPHeaderField>& allHeaderFields() const { return headerFields_; }
    // The value of the field of that name, compared without regard to case.
    std::optional<std::string> value(std::string_view headerName) const;

    bool operator==(const HTTPURLResponse&) const = default;

private:
    std::optional<URL> url_;
    int statusCode_;
    std::vector<HTTPHeaderField> headerFields_;
};

// Reads the header block of a response line by line, as the transfer delivers it: a status
// line ("HTTP/1.1 200 OK"), "Name: value" lines and an empty line. A later status line
// starts over, so an interim answer (100 Continue) or a followed redirect leaves only the
// final response. Lines that are no valid field are skipped.
class HTTPHeaderParser {
public:
    // One line, with or without its line end.
    void addLine(std::string_view line);

    const std::optional<int>& statusCode() const { return statusCode_; }
    const std::vector<HTTPHeaderField>& fields() const { return fields_; }

    // Absent until a status line has been read.
    std::optional<HTTPURLResponse> response(std::optional<URL> url) const;

private:
    std::optional<int> statusCode_;
    std::vector<HTTPHeaderField> fields_;
};

} // namespace foundation::network
