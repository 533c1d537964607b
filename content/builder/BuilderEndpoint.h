#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "content/backend/Endpoint.h"
#include "content/files/EntityType.h"
#include "content/model/PackageStatus.h"
#include "content/model/PageStatus.h"
#include "content/model/ScheduleStatus.h"
#include "foundation/core/Result.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

struct Country;

// A builder endpoint asked for a method it does not serve.
enum class EndpointError { unknownEndpoint };

using EndpointResult = foundation::Result<Endpoint, EndpointError>;
using EndpointBytes = std::vector<std::uint8_t>;

// The builder server's endpoints, for the content builder's editing, saving and scheduling: one
// case per resource, each served by exactly one method. Made alike the program's catalogue
// (content/backend/EndpointCatalogue.h); every text that becomes part of a path is
// percent-encoded as one path segment.
class BuilderEndpoint {
public:
    using UUID = foundation::UUID;
    using HTTPMethod = foundation::network::HTTPMethod;

    struct LoadPackage {
        UUID packageID;
    };
    struct ArchiveItem {
        EntityType entityType;
    };
    struct LoadPage {
        UUID pageID;
    };
    struct LoadComponent {
        UUID componentID;
    };
    struct SavePackage {
        bool hasArchives;
    };
    struct GeneratePreviewFromArchive {
        UUID packageID;
    };
    struct SaveQuicklookImage {
        std::string entityID;
    };
    struct FetchQuicklookImage {
        std::string entityID;
    };
    struct CancelScheduleByRegion {
        std::string deploymentID;
        std::string countryCode;
    };
    struct CancelScheduleByStore {
        std::string deploymentID;
        std::string storeNumber;
    };
    struct Rename {
        std::string entityType;
        UUID identifier;
    };
    struct SavePage { };
    struct PackageTypes { };
    struct Experiences { };
    struct ExperienceTypes { };
    struct PackageSummaries { };
    struct PageSummaries { };
    struct PackagePreview { };
    struct LoadScheduleSummaries { };
    struct PostScheduleSummaries { };
    struct UpdateScheduleSummaries { };

    using Case = std::variant<LoadPackage, ArchiveItem, LoadPage, LoadComponent, SavePackage,
        GeneratePreviewFromArchive, SaveQuicklookImage, FetchQuicklookImage, CancelScheduleByRegion,
        CancelScheduleByStore, Rename, SavePage, PackageTypes, Experiences, ExperienceTypes, PackageSummaries,
        PageSummaries, PackagePreview, LoadScheduleSummaries, PostScheduleSummaries, UpdateScheduleSummaries>;
    using ExtraParameters = std::optional<std::map<std::string, std::string>>;

    BuilderEndpoint(Case value) // NOLINT: implicit, so a case stands for its builder endpoint
        : value_(std::move(value))
    {
    }
    const Case& value() const { return value_; }

    // The case's path; unknownEndpoint for a method the case does not serve.
    foundation::Result<std::string, EndpointError> path(HTTPMethod method) const;

    static EndpointResult loadPackage(const UUID& packageID);
    static EndpointResult loadPage(const UUID& pageID);
    static EndpointResult loadComponent(const UUID& componentID);
    // The archives first, then the package's JSON; "/zuul/..." when there are archives.
    static EndpointResult savePackage(const UUID& packageID, EndpointBytes packageData,
        const std::vector<std::filesystem::path>& archives, bool buildArchive);
    static EndpointResult savePage(EndpointBytes body);
    static EndpointResult rename(
        const std::string& entityType, const UUID& identifier, const std::string& name, std::int64_t dsId);
    static EndpointResult packageTypes();
    static EndpointResult experienceTypes();
    static EndpointResult experiences();
    static EndpointResult archiveItem(
        const UUID& identifier, bool execute, EntityType entityType, const std::string& name);
    // The statuses' raw values joined by "," as "status"; the caller's parameters win.
    static EndpointResult packageSummaries(
        const std::vector<PackageStatus>& statuses, const ExtraParameters& parameters = std::nullopt);
    static EndpointResult pageSummaries(
        const std::vector<PageStatus>& statuses, const ExtraParameters& parameters = std::nullopt);
    static EndpointResult loadScheduleSummaries(
        const std::vector<ScheduleStatus>& statuses, const ExtraParameters& parameters = std::nullopt);
    static EndpointResult postScheduleSummaries(EndpointBytes body);
    static EndpointResult updateScheduleSummaries(EndpointBytes body);
    static EndpointResult cancelScheduleByRegion(const std::string& deploymentID, const std::string& countryCode);
    static EndpointResult cancelScheduleByStore(const std::string& deploymentID, const std::string& storeNumber);
    static EndpointResult packagePreview(const UUID& packageID, const Country& country);
    static EndpointResult generatePreviewFromArchive(const UUID& packageID, const std::filesystem::path& archive);
    static EndpointResult saveQuicklookImage(const std::string& entityID, const std::filesystem::path& image);
    static EndpointResult fetchQuicklookImage(const UUID& entityID);

private:
    Case value_;
};

} // namespace vitrane::core
