#include "content/builder/BuilderEndpoint.h"

#include <type_traits>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "content/backend/Country.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/EndpointMaking.h"
#include "content/backend/HTTPStatusCode.h"
#include "content/backend/QVXHeader.h"
#include "foundation/network/URL.h"

namespace vitrane::core {

namespace {

using foundation::network::FormDataType;
using foundation::network::HTTPMethod;
using foundation::network::MultipartFormData;
using foundation::network::RequestTask;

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
RequestTask statusFilter(const std::vector<Status>& statuses, const BuilderEndpoint::ExtraParameters& extra)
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

EndpointResult builderEndpoint(
    BuilderEndpoint::Case builderCase, HTTPMethod method, RequestTask task, ErrorCollection errors)
{
    auto path = BuilderEndpoint(std::move(builderCase)).path(method);
    if (path.isFailure())
        return EndpointResult::failure(path.error());
    return EndpointResult::success(
        catalogueEndpoint(std::move(path.value()), method, std::move(task), std::move(errors)));
}

} // namespace

foundation::Result<std::string, EndpointError> BuilderEndpoint::path(HTTPMethod method) const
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

EndpointResult BuilderEndpoint::loadPackage(const UUID& packageID)
{
    return builderEndpoint(LoadPackage{packageID}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors(UserNetworkError("Error", "An error occurred while loading a Package."),
            loadErrors("package", "Package", "package")));
}

EndpointResult BuilderEndpoint::loadPage(const UUID& pageID)
{
    return builderEndpoint(LoadPage{pageID}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors(
            UserNetworkError("Error", "An error occurred while loading a Page."), loadErrors("page", "Page", "Page")));
}

EndpointResult BuilderEndpoint::loadComponent(const UUID& componentID)
{
    return builderEndpoint(LoadComponent{componentID}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors(UserNetworkError("Error", "An error occurred while loading a Component."),
            loadErrors("Component", "Component", "Component")));
}

EndpointResult BuilderEndpoint::savePackage(const UUID& packageID, EndpointBytes packageData,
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

EndpointResult BuilderEndpoint::savePage(EndpointBytes body)
{
    return builderEndpoint(SavePage{}, HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        catalogueErrors("An error occurred while saving a page"));
}

EndpointResult BuilderEndpoint::rename(
    const std::string& entityType, const UUID& identifier, const std::string& name, std::int64_t dsId)
{
    return builderEndpoint(Rename{entityType, identifier}, HTTPMethod::PUT,
        jsonParametersTask({{"identifier", identifier.uuidString()}, {"name", name}, {"dsId", dsId}}),
        catalogueErrors("An error occurred while updating " + entityType + " name"));
}

EndpointResult BuilderEndpoint::packageTypes()
{
    return builderEndpoint(PackageTypes{}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching package types"));
}

EndpointResult BuilderEndpoint::experienceTypes()
{
    return builderEndpoint(ExperienceTypes{}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching experience types"));
}

EndpointResult BuilderEndpoint::experiences()
{
    return builderEndpoint(Experiences{}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching experiences"));
}

EndpointResult BuilderEndpoint::archiveItem(
    const UUID& identifier, bool execute, EntityType entityType, const std::string& name)
{
    return builderEndpoint(ArchiveItem{entityType}, HTTPMethod::PUT,
        urlParametersTask({{"identifiers", jsonTexts({identifier.uuidString()})}, {"execute", execute}}),
        catalogueErrors("An error occurred while archiving " + name));
}

EndpointResult BuilderEndpoint::packageSummaries(
    const std::vector<PackageStatus>& statuses, const ExtraParameters& parameters)
{
    return builderEndpoint(PackageSummaries{}, HTTPMethod::GET, statusFilter(statuses, parameters),
        catalogueErrors(UserNetworkError("Error", "An error occurred while fetching package summaries"),
            std::map<HTTPStatusCode, UserNetworkError>{
                {HTTPStatusCode::unauthorized(), UserNetworkError::sessionExpired()}}));
}

EndpointResult BuilderEndpoint::pageSummaries(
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

EndpointResult BuilderEndpoint::loadScheduleSummaries(
    const std::vector<ScheduleStatus>& statuses, const ExtraParameters& parameters)
{
    return builderEndpoint(LoadScheduleSummaries{}, HTTPMethod::GET, statusFilter(statuses, parameters),
        catalogueErrors("An error occurred while fetching schedule summaries"));
}

EndpointResult BuilderEndpoint::postScheduleSummaries(EndpointBytes body)
{
    return builderEndpoint(PostScheduleSummaries{}, HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        catalogueErrors("Schedule creation failed."));
}

EndpointResult BuilderEndpoint::updateScheduleSummaries(EndpointBytes body)
{
    return builderEndpoint(UpdateScheduleSummaries{}, HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        catalogueErrors("Schedule update failed."));
}

EndpointResult BuilderEndpoint::cancelScheduleByRegion(const std::string& deploymentID, const std::string& countryCode)
{
    return builderEndpoint(CancelScheduleByRegion{deploymentID, countryCode}, HTTPMethod::GET,
        RequestTask::requestPlain(), catalogueErrors("An error occurred while canceling a schedule"));
}

EndpointResult BuilderEndpoint::cancelScheduleByStore(const std::string& deploymentID, const std::string& storeNumber)
{
    return builderEndpoint(CancelScheduleByStore{deploymentID, storeNumber}, HTTPMethod::GET,
        RequestTask::requestPlain(), catalogueErrors("An error occurred while canceling a schedule"));
}

EndpointResult BuilderEndpoint::packagePreview(const UUID& packageID, const Country& country)
{
    return builderEndpoint(PackagePreview{}, HTTPMethod::GET,
        urlParametersTask({{"packageId", packageID.uuidString()}, {"country", country.countryCode2L}}),
        catalogueErrors("An error occurred while fetching package preview data"));
}

EndpointResult BuilderEndpoint::generatePreviewFromArchive(const UUID& packageID, const std::filesystem::path& archive)
{
    return builderEndpoint(GeneratePreviewFromArchive{packageID}, HTTPMethod::POST,
        RequestTask::multipartUpload({MultipartFormData{
            FormDataType::file(archive), "package-zip-file", fileAddress(archive), "application/zip"}}),
        catalogueErrors("An error occurred while saving the archive"));
}

EndpointResult BuilderEndpoint::saveQuicklookImage(const std::string& entityID, const std::filesystem::path& image)
{
    return builderEndpoint(SaveQuicklookImage{entityID}, HTTPMethod::POST,
        RequestTask::multipartUpload({MultipartFormData{
            FormDataType::file(image), std::string(QVXHeader::assetFile), entityID, "application/zip"}}),
        catalogueErrors("An error occurred while saving the Quicklook image"));
}

EndpointResult BuilderEndpoint::fetchQuicklookImage(const UUID& entityID)
{
    return builderEndpoint(FetchQuicklookImage{entityID.uuidString()}, HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the quicklook image"));
}

} // namespace vitrane::core
