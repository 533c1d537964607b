#include "content/backend/EndpointCatalogue.h"

#include <mutex>
#include <type_traits>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "content/backend/Country.h"
#include "content/backend/HTTPStatusCode.h"
#include "content/backend/QVXContentRequest.h"
#include "content/backend/QVXHeader.h"
#include "foundation/coding/Coding.h"
#include "foundation/network/URL.h"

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
using Builder = Endpoint::Builder;

struct SignOnAddressSetting {
    std::mutex mutex;
    std::string address{defaultSignOnClientAddress};
};

SignOnAddressSetting& clientAddressSetting()
{
    static SignOnAddressSetting shared;
    return shared;
}

ErrorCollection catalogueErrors(UserNetworkError defaultError,
    std::optional<std::map<HTTPStatusCode, UserNetworkError>> statusCodeErrors = std::nullopt)
{
    return ErrorCollection{std::move(defaultError), std::move(statusCodeErrors)};
}

ErrorCollection catalogueErrors(std::string message)
{
    return catalogueErrors(UserNetworkError("Error", std::move(message)));
}

Endpoint catalogueEndpoint(std::string path, HTTPMethod method, RequestTask task, ErrorCollection errors,
    Endpoint::HeaderFields headers = {}, RequestMode mode = RequestMode::requiresAuth,
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy)
{
    return Endpoint(std::move(path), method, std::move(task), std::move(headers), cachePolicy, mode, std::move(errors));
}

ParameterEncoding catalogueURLEncoding()
{
    return ParameterEncoding::urlEncoding(
        ParameterEncoding::ArrayEncoding::noBrackets, ParameterEncoding::BoolEncoding::numeric);
}

RequestTask urlParametersTask(boost::json::object parameters)
{
    return RequestTask::requestParameters(Parameters(std::move(parameters)), catalogueURLEncoding());
}

RequestTask jsonParametersTask(boost::json::object parameters)
{
    return RequestTask::requestParameters(Parameters(std::move(parameters)), ParameterEncoding::jsonEncoding());
}

boost::json::array jsonTexts(const std::vector<std::string>& values)
{
    boost::json::array array;
    for (const auto& value : values)
        array.emplace_back(value);
    return array;
}

std::string headerName(std::string_view name)
{
    return std::string(name);
}

std::string uuidSegment(const foundation::UUID& id)
{
    return percentEncodedPathSegment(id.uuidString());
}

// What an upload names a file by: its "file://" address.
std::string fileAddress(const std::filesystem::path& file)
{
    const auto text = "file://" + file.string();
    const auto url = foundation::network::URL::fromString(text);
    return url ? url->absoluteString() : text;
}

// The load errors of packages, pages and components: permission, absence and archiving.
std::map<HTTPStatusCode, UserNetworkError> loadErrors(
    const std::string& lower, const std::string& upper, const std::string& capitalised)
{
    const auto forbidden = *HTTPStatusCode::fromStatus(403);
    const auto notFound = *HTTPStatusCode::fromStatus(404);
    const auto gone = *HTTPStatusCode::fromStatus(410);
    return {
        {forbidden,
            UserNetworkError(std::string(forbidden.reasonPhrase()),
                "You do not have permission to view this " + capitalised + ".",
                "Contact your manager for permission to open this " + capitalised + ".")},
        {notFound,
            UserNetworkError(std::string(notFound.reasonPhrase()), upper + " not found.",
                "Verify the " + lower + " exists and the correct environment is set.")},
        {gone,
            UserNetworkError(
                upper + " Not Available", "The requested " + upper + " has been archived and is no longer available.")},
    };
}

std::string_view statusText(PackageStatus status)
{
    return rawValue(status);
}
std::string_view statusText(PageStatus status)
{
    return foundation::rawValue(status);
}
std::string_view statusText(ScheduleStatus status)
{
    return foundation::rawValue(status);
}

template <typename Status>
RequestTask statusFilter(const std::vector<Status>& statuses, const Builder::ExtraParameters& extra)
{
    std::string joined;
    for (const auto status : statuses) {
        if (!joined.empty())
            joined += ',';
        joined += statusText(status);
    }
    boost::json::object parameters;
    parameters["status"] = joined;
    if (extra) {
        for (const auto& [key, value] : *extra)
            parameters[key] = value;
    }
    return urlParametersTask(std::move(parameters));
}

EndpointResult builderEndpoint(Builder::Case builderCase, HTTPMethod method, RequestTask task, ErrorCollection errors)
{
    auto path = Builder(std::move(builderCase)).path(method);
    if (path.isFailure())
        return EndpointResult::failure(path.error());
    return EndpointResult::success(
        catalogueEndpoint(std::move(path.value()), method, std::move(task), std::move(errors)));
}

std::optional<boost::json::object> productContentParameters(const QVXContentRequest& request)
{
    const auto written = foundation::coding::encodeValue(request);
    if (written.isFailure() || !written.value().is_object())
        return std::nullopt;
    auto parameters = written.value().get_object();
    const auto* quelmValue = parameters.if_contains("quelm");
    if (parameters.empty() || !quelmValue || !quelmValue->is_object())
        return std::nullopt;
    const auto quelm = foundation::coding::decodeValue<QVXContentRequestQuelm>(*quelmValue);
    if (quelm.isFailure())
        return std::nullopt;
    parameters.erase("quelm");
    parameters["products"] = jsonTexts(quelm.value().products);
    parameters["projectId"] = quelm.value().projectId;
    return parameters;
}

std::optional<Endpoint> productContentEndpoint(const QVXContentRequest& request, std::string path, std::string message)
{
    auto parameters = productContentParameters(request);
    if (!parameters)
        return std::nullopt;
    return catalogueEndpoint(std::move(path), HTTPMethod::GET, urlParametersTask(std::move(*parameters)),
        catalogueErrors(std::move(message)));
}

} // namespace

std::string signOnClientAddress()
{
    auto& setting = clientAddressSetting();
    std::lock_guard lock(setting.mutex);
    return setting.address;
}

void setSignOnClientAddress(std::string address)
{
    auto& setting = clientAddressSetting();
    std::lock_guard lock(setting.mutex);
    setting.address = std::move(address);
}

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

// Sign-on.

Endpoint Endpoint::Authenticate::authenticate(const std::string& dsToken, const std::string& serialNumber)
{
    return catalogueEndpoint("/api/v1/authenticate", HTTPMethod::POST,
        jsonParametersTask({{"dsToken", dsToken}, {"serialNumber", serialNumber},
            {"clientIpAddress", signOnClientAddress()}, {"deviceType", "Orvek"}, {"deviceLocale", "en_US"}}),
        catalogueErrors("An error occurred while authenticating"), {}, RequestMode::authRequest);
}

Endpoint Endpoint::Authenticate::fetchPerson(const std::string& personId)
{
    return catalogueEndpoint("/api/v1/authenticate/person", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching person name"), {{"personId", personId}});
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

std::optional<Endpoint> Endpoint::productContentStatus(const QVXContentRequest& request)
{
    return productContentEndpoint(
        request, "/api/v1/products/content/tag", "An error occurred while fetching product content status");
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

Endpoint Endpoint::quelmProjects()
{
    return catalogueEndpoint("/api/v1/products/projects", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of quelm projects"));
}

Endpoint Endpoint::productHierarchy(const std::string& hierarchy)
{
    return catalogueEndpoint("/api/v1/products/hierarchy/" + percentEncodedPathSegment(hierarchy), HTTPMethod::GET,
        RequestTask::requestPlain(), catalogueErrors("An error occurred while fetching the product hierarchy"));
}

Endpoint Endpoint::supportedProducts()
{
    return catalogueEndpoint("/api/v1/products/supported", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of supported hero products"));
}

Endpoint Endpoint::allSupportedProducts()
{
    return catalogueEndpoint("/api/v1/products/supported/all", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of supported hero products"));
}

Endpoint Endpoint::zmmDeviceTypes()
{
    return catalogueEndpoint("/api/v1/zmm/zmm-device-type", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching ZMM device types"));
}

// Content builder.

foundation::Result<std::string, EndpointError> Endpoint::Builder::path(HTTPMethod method) const
{
    using PathResult = foundation::Result<std::string, EndpointError>;
    struct Route {
        HTTPMethod method;
        std::string path;
    };
    const auto route = std::visit(
        [](const auto& c) -> Route {
            using C = std::decay_t<decltype(c)>;
            const std::string builder = "/api/v1/builder/";
            if constexpr (std::is_same_v<C, LoadPackage>)
                return {HTTPMethod::GET, builder + "package/" + uuidSegment(c.packageID)};
            else if constexpr (std::is_same_v<C, ArchiveItem>)
                return {HTTPMethod::PUT, builder + std::string(foundation::rawValue(c.entityType)) + "/archive"};
            else if constexpr (std::is_same_v<C, LoadPage>)
                return {HTTPMethod::GET, builder + "page/" + uuidSegment(c.pageID)};
            else if constexpr (std::is_same_v<C, LoadComponent>)
                return {HTTPMethod::GET, builder + "component/" + uuidSegment(c.componentID)};
            else if constexpr (std::is_same_v<C, SavePackage>)
                return {HTTPMethod::POST, c.hasArchives ? "/zuul/api/v1/builder/package" : "/api/v1/builder/package"};
            else if constexpr (std::is_same_v<C, GeneratePreviewFromArchive>)
                return {HTTPMethod::POST, builder + "package/preview/" + uuidSegment(c.packageID)};
            else if constexpr (std::is_same_v<C, SaveQuicklookImage>)
                return {HTTPMethod::POST, builder + "asset/" + percentEncodedPathSegment(c.entityID)};
            else if constexpr (std::is_same_v<C, FetchQuicklookImage>)
                return {HTTPMethod::GET, builder + "asset/" + percentEncodedPathSegment(c.entityID)};
            else if constexpr (std::is_same_v<C, CancelScheduleByRegion>)
                return {HTTPMethod::GET,
                    builder + "deployment/" + percentEncodedPathSegment(c.deploymentID) + "/country/"
                        + percentEncodedPathSegment(c.countryCode) + "/cancel"};
            else if constexpr (std::is_same_v<C, CancelScheduleByStore>)
                return {HTTPMethod::GET,
                    builder + "deployment/" + percentEncodedPathSegment(c.deploymentID) + "/store/"
                        + percentEncodedPathSegment(c.storeNumber) + "/cancel"};
            else if constexpr (std::is_same_v<C, Rename>)
                return {HTTPMethod::PUT,
                    builder + percentEncodedPathSegment(c.entityType) + "/" + uuidSegment(c.identifier)};
            else if constexpr (std::is_same_v<C, SavePage>)
                return {HTTPMethod::POST, builder + "page"};
            else if constexpr (std::is_same_v<C, PackageTypes>)
                return {HTTPMethod::GET, builder + "package/types"};
            else if constexpr (std::is_same_v<C, Experiences>)
                return {HTTPMethod::GET, builder + "experiences"};
            else if constexpr (std::is_same_v<C, ExperienceTypes>)
                return {HTTPMethod::GET, builder + "experience/types"};
            else if constexpr (std::is_same_v<C, PackageSummaries>)
                return {HTTPMethod::GET, builder + "package"};
            else if constexpr (std::is_same_v<C, PageSummaries>)
                return {HTTPMethod::GET, builder + "page"};
            else if constexpr (std::is_same_v<C, PackagePreview>)
                return {HTTPMethod::GET, builder + "preview"};
            else if constexpr (std::is_same_v<C, LoadScheduleSummaries>)
                return {HTTPMethod::GET, builder + "deployment"};
            else if constexpr (std::is_same_v<C, PostScheduleSummaries>)
                return {HTTPMethod::POST, builder + "deployment"};
            else
                return {HTTPMethod::POST, builder + "deployment/update"};
        },
        value_);
    if (route.method != method)
        return PathResult::failure(EndpointError::unknownEndpoint);
    return PathResult::success(route.path);
}

EndpointResult Endpoint::Builder::loadPackage(const UUID& packageID)
{
    return builderEndpoint(LoadPackage{packageID}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors(UserNetworkError("Error", "An error occurred while loading a Package."),
            loadErrors("package", "Package", "package")));
}

EndpointResult Endpoint::Builder::loadPage(const UUID& pageID)
{
    return builderEndpoint(LoadPage{pageID}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors(
            UserNetworkError("Error", "An error occurred while loading a Page."), loadErrors("page", "Page", "Page")));
}

EndpointResult Endpoint::Builder::loadComponent(const UUID& componentID)
{
    return builderEndpoint(LoadComponent{componentID}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors(UserNetworkError("Error", "An error occurred while loading a Component."),
            loadErrors("Component", "Component", "Component")));
}

EndpointResult Endpoint::Builder::savePackage(const UUID& packageID, EndpointBytes packageData,
    const std::vector<std::filesystem::path>& archives, bool buildArchive)
{
    std::vector<MultipartFormData> parts;
    for (const auto& archive : archives)
        parts.push_back(
            {FormDataType::file(archive), "package-zip-file", archive.filename().string(), "application/zip"});
    parts.push_back(
        {FormDataType::data(std::move(packageData)), "package-dto", packageID.uuidString(), "application/json"});
    std::map<std::string, std::string> query;
    if (buildArchive)
        query["buildArchive"] = "true";
    const bool hasArchives = !archives.empty();
    return builderEndpoint(SavePackage{hasArchives}, HTTPMethod::POST,
        RequestTask::multipartCompositeUpload(std::move(parts), std::move(query)),
        catalogueErrors(hasArchives ? "An error occurred while saving a package and archives"
                                    : "An error occurred while saving a package"));
}

EndpointResult Endpoint::Builder::savePage(EndpointBytes body)
{
    return builderEndpoint(SavePage{}, HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        catalogueErrors("An error occurred while saving a page"));
}

EndpointResult Endpoint::Builder::rename(
    const std::string& entityType, const UUID& identifier, const std::string& name, std::int64_t dsId)
{
    return builderEndpoint(Rename{entityType, identifier}, HTTPMethod::PUT,
        jsonParametersTask({{"identifier", identifier.uuidString()}, {"name", name}, {"dsId", dsId}}),
        catalogueErrors("An error occurred while updating " + entityType + " name"));
}

EndpointResult Endpoint::Builder::packageTypes()
{
    return builderEndpoint(PackageTypes{}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching package types"));
}

EndpointResult Endpoint::Builder::experienceTypes()
{
    return builderEndpoint(ExperienceTypes{}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching experience types"));
}

EndpointResult Endpoint::Builder::experiences()
{
    return builderEndpoint(Experiences{}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching experiences"));
}

EndpointResult Endpoint::Builder::archiveItem(
    const UUID& identifier, bool execute, EntityType entityType, const std::string& name)
{
    return builderEndpoint(ArchiveItem{entityType}, HTTPMethod::PUT,
        urlParametersTask({{"identifiers", jsonTexts({identifier.uuidString()})}, {"execute", execute}}),
        catalogueErrors("An error occurred while archiving " + name));
}

EndpointResult Endpoint::Builder::packageSummaries(
    const std::vector<PackageStatus>& statuses, const ExtraParameters& parameters)
{
    return builderEndpoint(PackageSummaries{}, HTTPMethod::GET, statusFilter(statuses, parameters),
        catalogueErrors(UserNetworkError("Error", "An error occurred while fetching package summaries"),
            std::map<HTTPStatusCode, UserNetworkError>{
                {HTTPStatusCode::unauthorized(), UserNetworkError::sessionExpired()}}));
}

EndpointResult Endpoint::Builder::pageSummaries(
    const std::vector<PageStatus>& statuses, const ExtraParameters& parameters)
{
    return builderEndpoint(PageSummaries{}, HTTPMethod::GET, statusFilter(statuses, parameters),
        catalogueErrors(UserNetworkError("Error", "An error occurred while fetching page summaries"),
            std::map<HTTPStatusCode, UserNetworkError>{
                {HTTPStatusCode::unauthorized(), UserNetworkError::sessionExpired()},
                {*HTTPStatusCode::fromStatus(403),
                    UserNetworkError("Forbidden", "You do not have permission to view this page",
                        "Ask your manager for access.")}}));
}

EndpointResult Endpoint::Builder::loadScheduleSummaries(
    const std::vector<ScheduleStatus>& statuses, const ExtraParameters& parameters)
{
    return builderEndpoint(LoadScheduleSummaries{}, HTTPMethod::GET, statusFilter(statuses, parameters),
        catalogueErrors("An error occurred while fetching schedule summaries"));
}

EndpointResult Endpoint::Builder::postScheduleSummaries(EndpointBytes body)
{
    return builderEndpoint(PostScheduleSummaries{}, HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        catalogueErrors("Schedule creation failed."));
}

EndpointResult Endpoint::Builder::updateScheduleSummaries(EndpointBytes body)
{
    return builderEndpoint(UpdateScheduleSummaries{}, HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        catalogueErrors("Schedule update failed."));
}

EndpointResult Endpoint::Builder::cancelScheduleByRegion(
    const std::string& deploymentID, const std::string& countryCode)
{
    return builderEndpoint(CancelScheduleByRegion{deploymentID, countryCode}, HTTPMethod::GET,
        RequestTask::requestPlain(), catalogueErrors("An error occurred while canceling a schedule"));
}

EndpointResult Endpoint::Builder::cancelScheduleByStore(const std::string& deploymentID, const std::string& storeNumber)
{
    return builderEndpoint(CancelScheduleByStore{deploymentID, storeNumber}, HTTPMethod::GET,
        RequestTask::requestPlain(), catalogueErrors("An error occurred while canceling a schedule"));
}

EndpointResult Endpoint::Builder::packagePreview(const UUID& packageID, const Country& country)
{
    return builderEndpoint(PackagePreview{}, HTTPMethod::GET,
        urlParametersTask({{"packageId", packageID.uuidString()}, {"country", country.countryCode2L}}),
        catalogueErrors("An error occurred while fetching package preview data"));
}

EndpointResult Endpoint::Builder::generatePreviewFromArchive(
    const UUID& packageID, const std::filesystem::path& archive)
{
    return builderEndpoint(GeneratePreviewFromArchive{packageID}, HTTPMethod::POST,
        RequestTask::multipartUpload({MultipartFormData{
            FormDataType::file(archive), "package-zip-file", fileAddress(archive), "application/zip"}}),
        catalogueErrors("An error occurred while saving the archive"));
}

EndpointResult Endpoint::Builder::saveQuicklookImage(const std::string& entityID, const std::filesystem::path& image)
{
    return builderEndpoint(SaveQuicklookImage{entityID}, HTTPMethod::POST,
        RequestTask::multipartUpload({MultipartFormData{
            FormDataType::file(image), std::string(QVXHeader::assetFile), entityID, "application/zip"}}),
        catalogueErrors("An error occurred while saving the Quicklook image"));
}

EndpointResult Endpoint::Builder::fetchQuicklookImage(const UUID& entityID)
{
    return builderEndpoint(FetchQuicklookImage{entityID.uuidString()}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the quicklook image"));
}

} // namespace vitrane::core
