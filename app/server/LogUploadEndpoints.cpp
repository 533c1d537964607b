#include "app/server/LogUploadEndpoints.h"

#include "content/backend/QVXHeader.h"

namespace vitrane::app::endpoints {

Endpoint logUpload(const std::filesystem::path& zipURL, const std::string& serialNumber, const std::string& path,
    const std::string& errorDescription)
{
    using foundation::network::FormDataType;
    using foundation::network::MultipartFormData;
    std::vector<MultipartFormData> parts{
        MultipartFormData{FormDataType::file(zipURL), "file", zipURL.filename().string(), "application/zip"}};
    // The client replaces the content type by the multipart one that names the boundary.
    Endpoint::HeaderFields headers{{"Content-Type", "multipart/form-data"}, {"Accept", "multipart/form-data"},
        {std::string(vitrane::core::QVXHeader::serialNumber), serialNumber}};
    return Endpoint(path, foundation::network::HTTPMethod::POST,
        foundation::network::RequestTask::multipartUpload(std::move(parts)), std::move(headers),
        Endpoint::CachePolicy::useProtocolCachePolicy, foundation::network::RequestMode::noAuth, std::string(),
        vitrane::core::ErrorCollection{vitrane::core::UserNetworkError("Error", errorDescription), std::nullopt});
}

Endpoint userEventLogUpload(const std::filesystem::path& zipURL, const std::string& serialNumber)
{
    return logUpload(
        zipURL, serialNumber, "/zuul/api/v1/logs/user-event", "An error occurred uploading analytics logs");
}

Endpoint systemEventLogUpload(const std::filesystem::path& zipURL, const std::string& serialNumber)
{
    return logUpload(
        zipURL, serialNumber, "/api/v1/logs/system-event", "An error occurred uploading system error logs");
}

} // namespace vitrane::app::endpoints
