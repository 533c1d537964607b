#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/network/HTTPHeader.h"
#include "foundation/network/MultipartFormData.h"

namespace foundation::network {

class TolvarNetworkError;

// One "multipart/form-data" body and its content type, for one request.
class MultipartUpload {
public:
    MultipartUpload(std::vector<MultipartFormData> multipartFormDataList, std::string boundary);

    // 20 "-", 32 lower-case hexadecimal digits of a random UUID, and the whole seconds since
    // 2001-01-01T00:00:00Z.
    static std::string makeBoundary();

    const std::vector<MultipartFormData>& multipartFormDataList() const { return multipartFormDataList_; }
    const std::string& boundary() const { return boundary_; }

    // "Content-Type: multipart/form-data; boundary=<boundary>"
    const HTTPHeader& multipartFormHeader() const { return multipartFormHeader_; }

    // Every part in order, then the closing delimiter. Fails with encodingFailed (and an error
    // in the system log naming the fields) when a file cannot be read, or when a field name,
    // file name or MIME type cannot stand in a part header (a quotation mark, a line break,
    // text that is not UTF-8): an upload never goes out with parts silently missing.
    Result<std::vector<std::uint8_t>, TolvarNetworkError> body() const;

private:
    std::vector<MultipartFormData> multipartFormDataList_;
    std::string boundary_;
    HTTPHeader multipartFormHeader_;
};

// The MIME type of a file name extension ("zip" gives "application/zip"); the generic
// "application/octet-stream" for an unknown one.
std::string mimeType(std::string_view pathExtension);

} // namespace foundation::network
