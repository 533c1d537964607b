#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/json/fwd.hpp>

#include "content/backend/Endpoint.h"
#include "content/files/EntityType.h"
#include "content/model/PackageStatus.h"
#include "content/model/PageStatus.h"
#include "content/model/ScheduleStatus.h"
#include "foundation/core/Result.h"
#include "foundation/utilities/UUID.h"

// The back end's endpoints as this program calls them. Every text a caller gives that becomes
// part of a path is percent-encoded as one path segment, so it can never change the path.

namespace vitrane::core {

using EndpointResult = foundation::Result<Endpoint, EndpointError>;
using EndpointBytes = std::vector<std::uint8_t>;

// The client address the sign-on sends. The same for every device unless set.
inline constexpr std::string_view defaultSignOnClientAddress = "127.0.0.1";
std::string signOnClientAddress();
void setSignOnClientAddress(std::string address);

// A text as one percent-encoded path segment: only letters, digits and "-._~" stay as they are,
// and a segment of dots alone is escaped.
std::string percentEncodedPathSegment(std::string_view text);

struct Endpoint::Device {
    static Endpoint compareQRCode(const std::string& locale, const std::string& partNumber, const std::string& pmid,
        const std::string& storeNumber);
    static Endpoint comparePoll(const std::string& uuid);
    static Endpoint inventorySelfCheck(const std::vector<std::string>& partNumbers, const std::string& locale,
        const std::string& storeNumber, bool storeSelfCheckoutStatus, bool inventoryStatus, const std::string& urlType);
    // The store-number header is the map's "storeNumber" when that is a text, else "".
    static Endpoint urlGenerator(const boost::json::object& parameters);
};

struct Endpoint::Authenticate {
    enum class Case { authenticate, fetchPerson };
    static Endpoint authenticate(const std::string& dsToken, const std::string& serialNumber);
    static Endpoint fetchPerson(const std::string& personId);
};

struct Endpoint::Stores {
    enum class Case { fetchCountries, fetchStores };
    static Endpoint fetchCountries();
    static Endpoint fetchStores();
};

struct Endpoint::Logs {
    static Endpoint uploadSystemLogs(
        const std::filesystem::path& archive, const std::string& storeNumber, const std::string& serialNumber);
};

// The content builder's service: one case per resource, each served by exactly one method.
class Endpoint::Builder {
public:
    using UUID = foundation::UUID;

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

    Builder(Case value) // NOLINT: implicit, so a case stands for its builder endpoint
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
