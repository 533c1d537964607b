#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::web {

// A request a page makes under a custom URI scheme.
struct SchemeRequest {
    std::string uri; // as the page asked for it, e.g. "package:/dist/index.html#/home"
    std::string path; // the URI's path, still percent-encoded, e.g. "/dist/index.html"
    std::string method; // "GET", ...
    // Header names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of a header (name in any case), or empty.
    std::string header(const std::string& name) const;
};

// The answer to a scheme request: bytes, or a file streamed from disk.
struct SchemeResponse {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    // When set, the body is this file's contents, read as the page takes them.
    // The path must already be known to be allowed (see FolderServer).
    std::filesystem::path file;
    // Only part of `file`: its bytes from this offset, at most `fileLength` of
    // them (to the end of the file when absent). Byte ranges are answered so.
    std::uint64_t fileOffset = 0;
    std::optional<std::uint64_t> fileLength;

    // No answer: the page sees a failed load with this reason.
    static SchemeResponse failure(std::string reason);
    bool isFailure() const { return !failureReason.empty(); }
    std::string failureReason;
};

// Answers a request, now or later, from any thread; at most once.
using SchemeResponder = std::function<void(SchemeResponse)>;
using SchemeHandler = std::function<void(const SchemeRequest& request, SchemeResponder respond)>;

} // namespace platform::web
