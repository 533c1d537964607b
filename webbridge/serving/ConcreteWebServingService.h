#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "webbridge/serving/WebServingService.h"

namespace vitrane::webbridge {

// The byte range a request asks for in its "Range" header.
struct ByteRange {
    std::uint64_t first = 0;
    // Included; may lie before `first` or past the end of the file.
    std::int64_t last = 0;
    // The range text exactly as the request gave it after "=".
    std::string text;

    bool operator==(const ByteRange&) const = default;
};

// Serves the files below one folder, whole or by byte ranges (media seek with them), and
// nothing outside it: ".." (also percent-encoded) and links leading out are refused before
// anything is opened. Keeps no state between requests; each request opens its own file.
class ConcreteWebServingService final : public WebServingService {
public:
    explicit ConcreteWebServingService(std::filesystem::path baseURL);

    const std::filesystem::path& baseURL() const { return baseURL_; }

    // 200 with the whole file streamed and "Content-Type" (empty when the extension names no
    // known type); for a range, 206 with the bytes from its first position to its last or the
    // end of the file, "Content-Range" naming exactly those bytes ("bytes 8-9/10"),
    // "Accept-Ranges" and "Content-Length". Fails with servingFailed for a request without
    // address or a path without extension ("/", folders), with a file error for missing,
    // refused or unreadable files, and with noData for a range that starts at or past the end.
    // A range whose last position lies before its first answers the whole file.
    ServingResult serve(const platform::web::SchemeRequest& request) const override;

    // The range of "bytes=<first>-<last>": only that exact lower-case unit; the text after the
    // last "=" split at every "-", its first and last pieces read as whole decimal numbers
    // (an optional "+", digits). "bytes=7" is 7 to 7, "bytes=0-1,5-6" 0 to 6; "bytes=100-" and
    // "bytes=-500" are none.
    static std::optional<ByteRange> byteRange(const platform::web::SchemeRequest& request);

private:
    std::filesystem::path baseURL_;
};

} // namespace vitrane::webbridge
