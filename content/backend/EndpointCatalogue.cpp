#include "content/backend/EndpointCatalogue.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "content/backend/EndpointMaking.h"
#include "content/backend/QVXHeader.h"

namespace vitrane::core {

namespace {

using foundation::network::FormDataType;
using foundation::network::HTTPMethod;
using foundation::network::MultipartFormData;
using foundation::network::ParameterEncoding;
using foundation::network::Parameters;
using foundation::network::RequestMode;
using foundation::network::RequestTask;
using CachePolicy = Endpoint::CachePolicy;

std::string headerName(std::string_view name)
{
    return std::string(name);
}

} // namespace

std::string percentEncodedPathSegment(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string segment;
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            segment.push_back(static_cast<char>(c));
        } else {
            segment.push_back('%');
            segment.push_back(digits[c >> 4]);
            segment.push_back(digits[c & 0x0F]);
        }
    }
    // "." and ".." are unreserved but name folders as a whole segment.
    if (segment == "." || segment == "..")
        segment = segment == "." ? "%2E" : "%2E%2E";
    return segment;
}

// Device.

Endpoint Endpoint::Device::compareQRCode(
    const std::string& locale, const std::string& partNumber, const std::string& pmid, const std::string& storeNumber)
{
    return catalogueEndpoint("/api/v1/device/compare/qr", HTTPMethod::GET,
        urlParametersTask({{"locale", locale}, {"pmid", pmid}, {"partNumber", partNumber}}),
        catalogueErrors("An error occurred while fetching the QR code URL"),
        {{headerName(QVXHeader::storeNumber), storeNumber}});
}

Endpoint Endpoint::Device::comparePoll(const std::string& uuid)
{
    return catalogueEndpoint("/api/v1/device/compare/poll", HTTPMethod::GET, urlParametersTask({{"uuid", uuid}}),
        catalogueErrors("An error occurred getting Compare poll"), {}, RequestMode::noAuth);
}

Endpoint Endpoint::Device::inventorySelfCheck(const std::vector<std::string>& partNumbers, const std::string& locale,
    const std::string& storeNumber, bool storeSelfCheckoutStatus, bool inventoryStatus, const std::string& urlType)
{
    boost::json::object body{{"storeSelfCheckoutStatus", storeSelfCheckoutStatus}, {"inventoryStatus", inventoryStatus},
        {"storeNumber", storeNumber}, {"partNumbers", jsonTexts(partNumbers)}, {"locale", locale},
        {"urlType", urlType}};
    return catalogueEndpoint("/api/v1/device/inventorySelfCheck", HTTPMethod::POST,
        RequestTask::requestCompositeParameters(
            Parameters(std::move(body)), ParameterEncoding::jsonEncoding(), Parameters()),
        catalogueErrors(UserNetworkError::unknown()), {{headerName(QVXHeader::storeNumber), storeNumber}});
}

Endpoint Endpoint::Device::urlGenerator(const boost::json::object& parameters)
{
    const auto* storeNumber = parameters.if_contains("storeNumber");
    const std::string store = storeNumber && storeNumber->is_string() ? std::string(storeNumber->get_string()) : "";
    return catalogueEndpoint("/api/v1/device/urlGenerator", HTTPMethod::POST,
        RequestTask::requestCompositeParameters(
            Parameters(parameters), ParameterEncoding::jsonEncoding(), Parameters()),
        catalogueErrors("An error occurred while fetching the URL"), {{headerName(QVXHeader::storeNumber), store}});
}

// Stores.

Endpoint Endpoint::Stores::fetchCountries()
{
    return catalogueEndpoint("/api/v1/stores/countries", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of countries"));
}

Endpoint Endpoint::Stores::fetchStores()
{
    return catalogueEndpoint("/api/v1/stores/", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of stores"));
}

// Logs.

Endpoint Endpoint::Logs::uploadSystemLogs(
    const std::filesystem::path& archive, const std::string& storeNumber, const std::string& serialNumber)
{
    return catalogueEndpoint("/api/v1/logs/syslogs", HTTPMethod::POST,
        RequestTask::multipartUpload({MultipartFormData{
            FormDataType::file(archive), "sys-diagnose-zip-file", archive.filename().string(), "application/gzip"}}),
        catalogueErrors(UserNetworkError::unknown()),
        {{headerName(QVXHeader::storeNumber), storeNumber}, {headerName(QVXHeader::serialNumber), serialNumber}});
}

// Products.

std::optional<Endpoint> Endpoint::productContent(const QVXContentRequest& request)
{
    return productContentEndpoint(
        request, "/api/v1/products/content", "An error occurred while fetching product content");
}

Endpoint Endpoint::accessoryContent(std::vector<std::string> geo, std::vector<std::string> accessories)
{
    return catalogueEndpoint("/api/v1/products/content/accessories", HTTPMethod::POST,
        jsonParametersTask({{"geo", jsonTexts(geo)}, {"accessories", jsonTexts(accessories)}}),
        catalogueErrors("An error occurred while fetching the accessory data"));
}

Endpoint Endpoint::quelmProjectAsset(std::int64_t projectID, const std::string& assetPath)
{
    const auto sent = assetPath.starts_with('/') ? assetPath : "/" + assetPath;
    return catalogueEndpoint("/api/v1/products/quelm/projects/" + std::to_string(projectID) + "/assets",
        HTTPMethod::GET, urlParametersTask({{"assetPath", sent}}),
        catalogueErrors("An error occurred while fetching the image " + assetPath), {}, RequestMode::requiresAuth,
        CachePolicy::reloadRevalidatingCacheData);
}

} // namespace vitrane::core
