#include "webbridge/serving/ConcreteWebServingService.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "foundation/extensions/PercentDecoding.h"
#include "platform/support/FileDescriptor.h"
#include "platform/web/FolderServer.h"
#include "webbridge/messages/SKErrors.h"

namespace vitrane::webbridge {

namespace {

using platform::web::SchemeRequest;
using platform::web::SchemeResponse;

ServingResult failure(ErrorObject error)
{
    return ServingResult::failure(std::move(error));
}

// The last component of a request path, decoded; query and fragment are no part of it.
std::string lastPathComponent(std::string_view path)
{
    path = path.substr(0, path.find_first_of("?#"));
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return foundation::percentDecoded(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The text after the last ".", empty without one.
std::string_view extensionOf(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// A whole decimal number: an optional "+" and at least one digit, nothing else.
template <typename Number> std::optional<Number> wholeNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

WebServingService::~WebServingService() = default;

ErrorObject fileErrorObject(int errorNumber)
{
    ErrorObject error;
    error.domain = fileErrorDomain;
    error.code = errorNumber;
    error.localizedDescription = std::strerror(errorNumber);
    return error;
}

ConcreteWebServingService::ConcreteWebServingService(std::filesystem::path baseURL)
    : baseURL_(std::move(baseURL))
{
}

std::optional<ByteRange> ConcreteWebServingService::byteRange(const SchemeRequest& request)
{
    const std::string value = request.header("Range");
    constexpr std::string_view unit = "bytes=";
    if (!std::string_view(value).starts_with(unit))
        return std::nullopt;
    const std::string text = value.substr(value.rfind('=') + 1);
    const std::string_view pieces = text;
    const auto firstDash = pieces.find('-');
    const auto lastDash = pieces.rfind('-');
    const auto first = wholeNumber<std::uint64_t>(pieces.substr(0, firstDash));
    const auto last
        = wholeNumber<std::int64_t>(lastDash == std::string_view::npos ? pieces : pieces.substr(lastDash + 1));
    if (!first || !last)
        return std::nullopt;
    return ByteRange{*first, *last, text};
}

ServingResult ConcreteWebServingService::serve(const SchemeRequest& request) const
{
    if (request.uri.empty())
        return failure(errorObject(SKErrors::Serving::servingFailed));
    const std::string name = lastPathComponent(request.path);
    if (extensionOf(name).empty())
        return failure(errorObject(SKErrors::Serving::servingFailed));

    // Refused paths read as missing files: a page learns nothing of what lies outside.
    const auto file = platform::web::resolveInsideFolder(baseURL_, request.path);
    if (!file)
        return failure(fileErrorObject(ENOENT));
    const auto descriptor = platform::FileDescriptor::open(file->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (!descriptor)
        return failure(fileErrorObject(errno));
    struct stat info { };
    if (::fstat(descriptor.get(), &info) != 0)
        return failure(fileErrorObject(errno));
    if (S_ISDIR(info.st_mode))
        return failure(fileErrorObject(EISDIR));
    if (!S_ISREG(info.st_mode))
        return failure(errorObject(SKErrors::Serving::servingFailed));

    SchemeResponse response;
    response.contentType = platform::web::knownMimeTypeForFile(name);
    response.file = *file;

    const auto range = byteRange(request);
    if (!range || range->last < 0 || static_cast<std::uint64_t>(range->last) < range->first)
        return ServingResult::success(std::move(response));

    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (range->first >= size)
        return failure(errorObject(SKErrors::Serving::noData));
    // Never past the end of the file, however far the range reaches.
    const std::uint64_t count
        = std::min(static_cast<std::uint64_t>(range->last) - range->first + 1, size - range->first);
    response.status = 206;
    response.fileOffset = range->first;
    response.fileLength = count;
    response.headers = {
        {"Content-Range",
            "bytes " + std::to_string(range->first) + "-" + std::to_string(range->first + count - 1) + "/"
                + std::to_string(size)},
        {"Accept-Ranges", "bytes"},
        {"Content-Length", std::to_string(count)},
    };
    return ServingResult::success(std::move(response));
}

} // namespace vitrane::webbridge
