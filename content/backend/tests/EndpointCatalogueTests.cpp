#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "content/backend/Country.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/QVXContentRequest.h"
#include "content/backend/QVXHeader.h"
#include "content/builder/BuilderEndpoint.h"
#include "content/builder/BuilderSignOnEndpoints.h"
#include "content/builder/ContentStatusEndpoint.h"
#include "content/builder/PickerListEndpoints.h"

using namespace vitrane::core;
using foundation::network::HTTPMethod;
using foundation::network::RequestMode;
using foundation::network::RequestTask;
using Builder = BuilderEndpoint;

namespace {

const foundation::UUID catalogueID = *foundation::UUID::fromString("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
const std::string catalogueIDText = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

Endpoint catalogueMade(const EndpointResult& result)
{
    EXPECT_TRUE(result.isSuccess());
    return result.value();
}

// The URL or JSON parameters of an endpoint as JSON text (keys in the order they were made).
std::string catalogueParameters(const Endpoint& endpoint)
{
    if (const auto* plain = endpoint.task().as<RequestTask::RequestParameters>())
        return boost::json::serialize(plain->parameters.object());
    if (const auto* composite = endpoint.task().as<RequestTask::RequestCompositeParameters>())
        return boost::json::serialize(composite->bodyParameters.object());
    return "";
}

struct CatalogueCase {
    const char* name;
    std::function<Endpoint()> make;
    HTTPMethod method;
    std::string path;
    std::string message;
};

} // namespace

TEST(EndpointCatalogue, EveryMakerGivesItsMethodPathAndDefaultError)
{
    const std::vector<CatalogueCase> cases = {
        {"qr", [] { return Endpoint::Device::compareQRCode("en_US", "P1", "M1", "R123"); }, HTTPMethod::GET,
            "/api/v1/device/compare/qr", "An error occurred while fetching the QR code URL"},
        {"poll", [] { return Endpoint::Device::comparePoll("u"); }, HTTPMethod::GET, "/api/v1/device/compare/poll",
            "An error occurred getting Compare poll"},
        {"inventory", [] { return Endpoint::Device::inventorySelfCheck({"A"}, "en_US", "R1", true, false, "t"); },
            HTTPMethod::POST, "/api/v1/device/inventorySelfCheck", "An unknown error has occurred."},
        {"sign-on", [] { return BuilderSignOnEndpoints::authenticate("token", "SN"); }, HTTPMethod::POST,
            "/api/v1/authenticate", "An error occurred while authenticating"},
        {"person", [] { return BuilderSignOnEndpoints::fetchPerson("p"); }, HTTPMethod::GET,
            "/api/v1/authenticate/person", "An error occurred while fetching person name"},
        {"countries", [] { return Endpoint::Stores::fetchCountries(); }, HTTPMethod::GET, "/api/v1/stores/countries",
            "An error occurred while fetching the list of countries"},
        {"stores", [] { return Endpoint::Stores::fetchStores(); }, HTTPMethod::GET, "/api/v1/stores/",
            "An error occurred while fetching the list of stores"},
        {"logs", [] { return Endpoint::Logs::uploadSystemLogs("/tmp/logs.tgz", "R1", "SN"); }, HTTPMethod::POST,
            "/api/v1/logs/syslogs", "An unknown error has occurred."},
        {"accessories", [] { return Endpoint::accessoryContent({"US"}, {"A"}); }, HTTPMethod::POST,
            "/api/v1/products/content/accessories", "An error occurred while fetching the accessory data"},
        {"projects", [] { return PickerListEndpoints::quelmProjects(); }, HTTPMethod::GET, "/api/v1/products/projects",
            "An error occurred while fetching the list of quelm projects"},
        {"hierarchy", [] { return PickerListEndpoints::productHierarchy("TAVREL"); }, HTTPMethod::GET,
            "/api/v1/products/hierarchy/TAVREL", "An error occurred while fetching the product hierarchy"},
        {"supported", [] { return PickerListEndpoints::allSupportedProducts(); }, HTTPMethod::GET,
            "/api/v1/products/supported/all", "An error occurred while fetching the list of supported hero products"},
        {"zmm", [] { return PickerListEndpoints::zmmDeviceTypes(); }, HTTPMethod::GET, "/api/v1/zmm/zmm-device-type",
            "An error occurred while fetching ZMM device types"},
        {"load page", [] { return catalogueMade(Builder::loadPage(catalogueID)); }, HTTPMethod::GET,
            "/api/v1/builder/page/" + catalogueIDText, "An error occurred while loading a Page."},
        {"archive",
            [] { return catalogueMade(Builder::archiveItem(catalogueID, true, EntityType::component, "Hero")); },
            HTTPMethod::PUT, "/api/v1/builder/component/archive", "An error occurred while archiving Hero"},
        {"rename", [] { return catalogueMade(Builder::rename("page", catalogueID, "New", 7)); }, HTTPMethod::PUT,
            "/api/v1/builder/page/" + catalogueIDText, "An error occurred while updating page name"},
        {"by region", [] { return catalogueMade(Builder::cancelScheduleByRegion("D1", "US")); }, HTTPMethod::GET,
            "/api/v1/builder/deployment/D1/country/US/cancel", "An error occurred while canceling a schedule"},
        {"by store", [] { return catalogueMade(Builder::cancelScheduleByStore("D1", "R123")); }, HTTPMethod::GET,
            "/api/v1/builder/deployment/D1/store/R123/cancel", "An error occurred while canceling a schedule"},
        {"preview archive",
            [] { return catalogueMade(Builder::generatePreviewFromArchive(catalogueID, "/tmp/a.zip")); },
            HTTPMethod::POST, "/api/v1/builder/package/preview/" + catalogueIDText,
            "An error occurred while saving the archive"},
        {"quicklook", [] { return catalogueMade(Builder::fetchQuicklookImage(catalogueID)); }, HTTPMethod::GET,
            "/api/v1/builder/asset/" + catalogueIDText, "An error occurred while fetching the quicklook image"},
        {"schedules", [] { return catalogueMade(Builder::updateScheduleSummaries({})); }, HTTPMethod::POST,
            "/api/v1/builder/deployment/update", "Schedule update failed."},
        {"experience types", [] { return catalogueMade(Builder::experienceTypes()); }, HTTPMethod::GET,
            "/api/v1/builder/experience/types", "An error occurred while fetching experience types"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto endpoint = c.make();
        EXPECT_EQ(endpoint.method(), c.method);
        EXPECT_EQ(endpoint.path(), c.path);
        EXPECT_EQ(endpoint.userError(std::nullopt).message(), c.message);
        EXPECT_EQ(endpoint.errorDescription(), "");
    }

    const auto signOn = BuilderSignOnEndpoints::authenticate("token", "SN");
    EXPECT_EQ(signOn.requestMode(), RequestMode::authRequest);
    EXPECT_EQ(catalogueParameters(signOn),
        R"({"dsToken":"token","serialNumber":"SN","clientIpAddress":"127.0.0.1","deviceType":"Orvek","deviceLocale":"en_US"})");
    setSignOnClientAddress("10.1.2.3");
    EXPECT_NE(
        catalogueParameters(BuilderSignOnEndpoints::authenticate("t", "s")).find(R"("clientIpAddress":"10.1.2.3")"),
        std::string::npos);
    setSignOnClientAddress(std::string(defaultSignOnClientAddress));
    EXPECT_EQ(Endpoint::Device::comparePoll("u").requestMode(), RequestMode::noAuth);
    const auto preview = catalogueMade(Builder::generatePreviewFromArchive(catalogueID, "/tmp/a b.zip"));
    EXPECT_EQ(preview.task().as<RequestTask::MultipartUpload>()->parts.at(0).name, "file:///tmp/a%20b.zip");
    EXPECT_EQ(Endpoint::Logs::uploadSystemLogs("/tmp/logs.tgz", "R1", "SN").headerFields(),
        (Endpoint::HeaderFields{
            {std::string(QVXHeader::serialNumber), "SN"}, {std::string(QVXHeader::storeNumber), "R1"}}));
}

TEST(EndpointCatalogue, BuilderCasesServeOneMethodEach)
{
    EXPECT_EQ(Builder(Builder::LoadPackage{catalogueID}).path(HTTPMethod::POST).failureError(),
        EndpointError::unknownEndpoint);
    EXPECT_EQ(Builder(Builder::SavePage{}).path(HTTPMethod::GET).failureError(), EndpointError::unknownEndpoint);
    EXPECT_EQ(Builder(Builder::LoadPackage{catalogueID}).path(HTTPMethod::GET).value(),
        "/api/v1/builder/package/" + catalogueIDText);

    // The load tables: 403 and 404 titled by their reason phrases, 410 by the kind.
    const auto package = catalogueMade(Builder::loadPackage(catalogueID));
    const auto notFound = package.userError(HTTPStatusCode::fromStatus(404));
    EXPECT_EQ(notFound.title(), "Not Found");
    EXPECT_EQ(notFound.message(), "Package not found.");
    EXPECT_EQ(notFound.recoverySuggestion(), "Verify the package exists and the correct environment is set.");
    EXPECT_EQ(package.methodName(), "GET: /api/v1/builder/package/" + catalogueIDText);
    const auto page = catalogueMade(Builder::loadPage(catalogueID));
    EXPECT_EQ(page.userError(HTTPStatusCode::fromStatus(403)),
        UserNetworkError("Forbidden", "You do not have permission to view this Page.",
            "Contact your manager for permission to open this Page."));
    EXPECT_EQ(page.userError(HTTPStatusCode::fromStatus(500)).message(), "An error occurred while loading a Page.");
    EXPECT_EQ(catalogueMade(Builder::loadComponent(catalogueID)).userError(HTTPStatusCode::fromStatus(410)),
        UserNetworkError(
            "Component Not Available", "The requested Component has been archived and is no longer available."));
    const auto pages = catalogueMade(Builder::pageSummaries({}));
    EXPECT_EQ(pages.userError(HTTPStatusCode::unauthorized()), UserNetworkError::sessionExpired());
    EXPECT_EQ(pages.userError(HTTPStatusCode::fromStatus(403)).recoverySuggestion(), "Ask your manager for access.");
}

TEST(EndpointCatalogue, SavePackageSendsTheArchivesBeforeThePackage)
{
    const auto withArchives
        = catalogueMade(Builder::savePackage(catalogueID, {'{', '}'}, {"/tmp/one.zip", "/x/two.zip"}, true));
    EXPECT_EQ(withArchives.path(), "/zuul/api/v1/builder/package");
    const auto* upload = withArchives.task().as<RequestTask::MultipartCompositeUpload>();
    ASSERT_NE(upload, nullptr);
    ASSERT_EQ(upload->parts.size(), 3u);
    EXPECT_EQ(upload->parts[0].fieldName, "package-zip-file");
    EXPECT_EQ(upload->parts[0].name, "one.zip");
    EXPECT_EQ(upload->parts[1].name, "two.zip");
    EXPECT_EQ(upload->parts[1].mimeType, "application/zip");
    EXPECT_EQ(upload->parts[2].fieldName, "package-dto");
    EXPECT_EQ(upload->parts[2].name, catalogueIDText);
    EXPECT_EQ(upload->urlParameters, (std::map<std::string, std::string>{{"buildArchive", "true"}}));
    EXPECT_EQ(withArchives.userError(std::nullopt).message(), "An error occurred while saving a package and archives");

    const auto alone = catalogueMade(Builder::savePackage(catalogueID, {}, {}, false));
    EXPECT_EQ(alone.path(), "/api/v1/builder/package");
    EXPECT_EQ(alone.task().as<RequestTask::MultipartCompositeUpload>()->parts.size(), 1u);
    EXPECT_TRUE(alone.task().as<RequestTask::MultipartCompositeUpload>()->urlParameters.empty());
}

TEST(EndpointCatalogue, ParametersAreSentAsTheBackEndReadsThem)
{
    // Status filters: raw values joined without blanks; a caller's "status" wins.
    EXPECT_EQ(catalogueParameters(catalogueMade(Builder::pageSummaries({PageStatus::draft, PageStatus::complete}))),
        R"({"status":"DRAFT,COMPLETE"})");
    EXPECT_EQ(
        catalogueParameters(catalogueMade(Builder::packageSummaries(
            {PackageStatus::review, PackageStatus::finalReview}, std::map<std::string, std::string>{{"page", "2"}}))),
        R"({"status":"IN-REVIEW,FINAL-REVIEW","page":"2"})");
    EXPECT_EQ(catalogueParameters(catalogueMade(Builder::loadScheduleSummaries(
                  {ScheduleStatus::cancelled}, std::map<std::string, std::string>{{"status", "LIVE"}}))),
        R"({"status":"LIVE"})");
    EXPECT_EQ(catalogueParameters(catalogueMade(Builder::packageSummaries({}))), R"({"status":""})");

    // The asset path gets its leading slash only where it is sent.
    const auto asset = Endpoint::quelmProjectAsset(12, "images/hero.png");
    EXPECT_EQ(asset.path(), "/api/v1/products/quelm/projects/12/assets");
    EXPECT_EQ(catalogueParameters(asset), R"({"assetPath":"/images/hero.png"})");
    EXPECT_EQ(asset.userError(std::nullopt).message(), "An error occurred while fetching the image images/hero.png");
    EXPECT_EQ(asset.cachePolicy(), Endpoint::CachePolicy::reloadRevalidatingCacheData);

    // Only a text store number reaches the header.
    const auto storeHeader = [](const boost::json::object& parameters) {
        return Endpoint::Device::urlGenerator(parameters).headerFields().at(std::string(QVXHeader::storeNumber));
    };
    EXPECT_EQ(storeHeader({{"storeNumber", 123}}), "");
    EXPECT_EQ(storeHeader({{"storeNumber", "R123"}}), "R123");
    EXPECT_EQ(catalogueParameters(Endpoint::Device::urlGenerator({{"storeNumber", 123}})), R"({"storeNumber":123})");

    EXPECT_EQ(catalogueParameters(catalogueMade(Builder::archiveItem(catalogueID, false, EntityType::page, "p"))),
        R"({"identifiers":[")" + catalogueIDText + R"("],"execute":false})");
    EXPECT_EQ(catalogueParameters(catalogueMade(Builder::packagePreview(catalogueID, Country::unitedStates()))),
        R"({"packageId":")" + catalogueIDText + R"(","country":"US"})");
}

TEST(EndpointCatalogue, ProductContentTakesTheQuelmObjectApart)
{
    const QVXContentRequest request("id", Country::unitedStates(), 42, "phone", {"Phones"}, {}, {"MPN1"}, false);
    for (const auto& endpoint : {Endpoint::productContent(request), productContentStatusEndpoint(request)}) {
        ASSERT_TRUE(endpoint);
        const auto* task = endpoint->task().as<RequestTask::RequestParameters>();
        ASSERT_NE(task, nullptr);
        const auto& parameters = task->parameters.object();
        EXPECT_FALSE(parameters.contains("quelm"));
        EXPECT_EQ(boost::json::serialize(parameters.at("products")), R"(["phone"])");
        EXPECT_EQ(parameters.at("projectId").as_int64(), 42);
        EXPECT_EQ(boost::json::serialize(parameters.at("accessories")), R"(["MPN1"])");
    }
    EXPECT_EQ(Endpoint::productContent(request)->path(), "/api/v1/products/content");
    EXPECT_EQ(productContentStatusEndpoint(request)->path(), "/api/v1/products/content/tag");
}

TEST(EndpointCatalogue, CallerTextsStayOnePathSegment)
{
    EXPECT_EQ(PickerListEndpoints::productHierarchy("TAVREL/../admin?x=1#y").path(),
        "/api/v1/products/hierarchy/TAVREL%2F..%2Fadmin%3Fx%3D1%23y");
    EXPECT_EQ(PickerListEndpoints::productHierarchy("..").path(), "/api/v1/products/hierarchy/%2E%2E");
    EXPECT_EQ(catalogueMade(Builder::cancelScheduleByRegion("D 1", "U/S")).path(),
        "/api/v1/builder/deployment/D%201/country/U%2FS/cancel");
    EXPECT_EQ(catalogueMade(Builder::cancelScheduleByStore("../x", "R1?a")).path(),
        "/api/v1/builder/deployment/..%2Fx/store/R1%3Fa/cancel");
    EXPECT_EQ(catalogueMade(Builder::rename("page/../package", catalogueID, "n", 1)).path(),
        "/api/v1/builder/page%2F..%2Fpackage/" + catalogueIDText);
    EXPECT_EQ(
        catalogueMade(Builder::saveQuicklookImage("a b/c", "/tmp/i.zip")).path(), "/api/v1/builder/asset/a%20b%2Fc");
}
