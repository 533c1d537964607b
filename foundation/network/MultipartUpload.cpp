#include "foundation/network/MultipartUpload.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

#include <gio/gio.h>

#include "foundation/extensions/Characters.h"
#include "foundation/network/Log.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/detail/FileContents.h"
#include "foundation/network/detail/TextForms.h"
#include "foundation/utilities/UUID.h"
#include "platform/time/Clock.h"

namespace foundation::network {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, both UTC.
constexpr std::int64_t referenceDateSince1970 = 978'307'200;

bool isValidUTF8(std::string_view text)
{
    // Invalid bytes read as U+FFFD, so only valid text comes back unchanged.
    std::string again;
    for (char32_t scalar : scalars(text))
        appendUTF8(again, scalar);
    return again == text;
}

// Whether a text can stand between the quotation marks (or on the line) of a part header.
bool fitsPartHeader(std::string_view text, bool quoted)
{
    const std::string_view forbidden = quoted ? std::string_view("\"\r\n\0", 4) : std::string_view("\r\n\0", 3);
    return text.find_first_of(forbidden) == std::string_view::npos && isValidUTF8(text);
}

void append(std::vector<std::uint8_t>& bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace

MultipartUpload::MultipartUpload(std::vector<MultipartFormData> multipartFormDataList, std::string boundary)
    : multipartFormDataList_(std::move(multipartFormDataList))
    , boundary_(std::move(boundary))
    , multipartFormHeader_(HTTPHeader::custom("Content-Type", "multipart/form-data; boundary=" + boundary_))
{
}

std::string MultipartUpload::makeBoundary()
{
    std::string digits = UUID::random().uuidString();
    std::erase(digits, '-');
    std::transform(digits.begin(), digits.end(), digits.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto since1970
        = std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().now().time_since_epoch()).count();
    return std::string(20, '-') + digits + std::to_string(since1970 - referenceDateSince1970);
}

Result<std::vector<std::uint8_t>, TolvarNetworkError> MultipartUpload::body() const
{
    std::vector<std::uint8_t> body;
    // Sized once: each file is read straight into the body, so an upload holds its files once.
    std::size_t expected = boundary_.size() + 8;
    for (const auto& part : multipartFormDataList_) {
        expected += 3 * boundary_.size() + part.fieldName.size() + part.name.size() + 128;
        if (const auto* bytes = part.formDataType.bytes()) {
            expected += bytes->size();
        } else if (const auto* path = part.formDataType.filePath()) {
            std::error_code error;
            if (const auto size = std::filesystem::file_size(*path, error); !error)
                expected += static_cast<std::size_t>(size);
        }
    }
    body.reserve(expected);
    std::vector<std::string> failedFieldNames;
    for (const auto& part : multipartFormDataList_) {
        auto type = part.mimeType;
        const auto* bytes = part.formDataType.bytes();
        const auto* path = part.formDataType.filePath();
        if (path && !type) {
            const auto extension = path->extension().string();
            type = mimeType(extension.empty() ? extension : extension.substr(1));
        }
        if ((!bytes && !path) || !fitsPartHeader(part.fieldName, true) || !fitsPartHeader(part.name, true)
            || (type && !fitsPartHeader(*type, false))) {
            failedFieldNames.push_back(part.fieldName);
            continue;
        }
        const auto partStart = body.size();
        append(body, "--" + boundary_ + "\r\n");
        append(body,
            "Content-Disposition: form-data; name=\"" + part.fieldName + "\"; filename=\"" + part.name + "\"\r\n");
        if (type)
            append(body, "Content-Type: " + *type + "\r\n");
        append(body, "\r\n");
        if (bytes) {
            body.insert(body.end(), bytes->begin(), bytes->end());
        } else if (!detail::appendFileContents(*path, body)) {
            body.resize(partStart);
            failedFieldNames.push_back(part.fieldName);
            continue;
        }
        append(body, "\r\n");
    }
    if (!failedFieldNames.empty()) {
        OSLogger logger;
        Log::error("MultipartUpload: Error while parsing files " + detail::listText(failedFieldNames), logger);
        return Result<std::vector<std::uint8_t>, TolvarNetworkError>::failure(TolvarNetworkError::encodingFailed());
    }
    append(body, "--" + boundary_ + "--\r\n");
    return Result<std::vector<std::uint8_t>, TolvarNetworkError>::success(std::move(body));
}

std::string mimeType(std::string_view pathExtension)
{
    static constexpr const char* generic = "application/octet-stream";
    if (pathExtension.empty())
        return generic;
    const std::string fileName = "file." + std::string(pathExtension);
    gboolean uncertain = FALSE;
    std::unique_ptr<gchar, decltype(&g_free)> contentType(
        g_content_type_guess(fileName.c_str(), nullptr, 0, &uncertain), &g_free);
    if (!contentType)
        return generic;
    std::unique_ptr<gchar, decltype(&g_free)> type(g_content_type_get_mime_type(contentType.get()), &g_free);
    // Only data has a type worth announcing; a folder or other non-file kind does not.
    if (!type || std::string_view(type.get()).starts_with("inode/"))
        return generic;
    return type.get();
}

} // namespace foundation::network
