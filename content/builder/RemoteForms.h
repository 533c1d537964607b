#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/model/DeviceType.h"
#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// The JSON forms in which the builder server exchanges packages, pages and components. Plain
// values; keys are the field names; unknown keys are ignored, a missing required key or a wrong
// type fails the whole form. Written compact, optional values only when present.

// What a component or a page sends.
struct RecordRemoteEncodedData {
    foundation::UUID identifier;
    std::string type;
    std::string status;
    std::string name;
    std::int64_t dsId = 0;
    std::int64_t quelmDsGroup = 0;
    std::int64_t frameworkVersion = 0;
    std::string internalProperties;
    std::string viewLayout;
    std::vector<foundation::UUID> components;
    std::int64_t version = 0;
    bool operator==(const RecordRemoteEncodedData&) const = default;
    static const foundation::coding::RecordCoding<RecordRemoteEncodedData>& coding();
};

// What the server returns for a component. Identifier lists stay texts: those that are no UUID
// are left out when applied.
struct ComponentRemoteDecodedData {
    foundation::UUID identifier;
    std::string type;
    std::string status;
    std::string name;
    std::int64_t quelmDsGroup = 0;
    std::int64_t frameworkVersion = 0;
    std::optional<std::string> internalProperties;
    std::optional<std::string> viewLayout;
    std::vector<std::string> components;
    std::optional<std::int64_t> createdByDsId;
    std::string creationDate;
    std::int64_t lastModifiedByDsId = 0;
    std::string lastModifiedDate;
    std::int64_t version = 0;
    std::optional<std::vector<std::string>> relatedPages;
    std::optional<std::vector<std::string>> relatedComponents;
    std::optional<std::string> repository;
    bool operator==(const ComponentRemoteDecodedData&) const = default;
    static const foundation::coding::RecordCoding<ComponentRemoteDecodedData>& coding();
};

// What the server returns for a page.
struct PageRemoteDecodedData {
    foundation::UUID identifier;
    std::string type;
    std::string status;
    std::string name;
    std::int64_t quelmDsGroup = 0;
    std::int64_t frameworkVersion = 0;
    std::optional<std::string> internalProperties;
    std::optional<std::string> viewLayout;
    std::vector<std::string> components;
    std::optional<std::int64_t> createdByDsId;
    std::string creationDate;
    std::int64_t lastModifiedByDsId = 0;
    std::string lastModifiedDate;
    std::int64_t version = 0;
    std::optional<std::vector<std::string>> relatedPackages;
    std::optional<std::string> repository;
    bool operator==(const PageRemoteDecodedData&) const = default;
    static const foundation::coding::RecordCoding<PageRemoteDecodedData>& coding();
};

// The server's answer to a save of a package, page or component.
struct ServerSaveResponse {
    std::int64_t version = 0;
    std::optional<std::string> repository;
    bool operator==(const ServerSaveResponse&) const = default;
    static const foundation::coding::RecordCoding<ServerSaveResponse>& coding();
};

// What a package sends.
struct PackageRemoteEncodedData {
    foundation::UUID identifier;
    std::string type;
    std::string status;
    std::string name;
    std::string description;
    std::string packageType;
    std::int64_t quelmDsGroup = 0;
    std::int64_t frameworkVersion = 0;
    std::string internalProperties;
    std::int64_t dsId = 0;
    std::vector<foundation::UUID> pages;
    std::vector<std::string> countries;
    std::map<std::string, std::string> deviceTypes;
    std::vector<DeviceType> targetFamilyDevices;
    std::vector<DeviceType> targetSubFamilyDevices;
    std::vector<std::string> priceProductCodes;
    std::int64_t version = 0;
    std::optional<foundation::UUID> originalPackageId;
    bool operator==(const PackageRemoteEncodedData&) const = default;
    static const foundation::coding::RecordCoding<PackageRemoteEncodedData>& coding();
};

// What the server returns for a package.
struct PackageRemoteDecodedData {
    std::string description;
    std::string creationDate;
    std::int64_t frameworkVersion = 0;
    std::vector<std::string> pages;
    std::vector<std::string> countries;
    std::optional<std::string> packageType;
    std::vector<DeviceType> targetSubFamilyDevices;
    std::optional<std::int64_t> createdByDsId;
    std::int64_t lastModifiedByDsId = 0;
    std::string type;
    std::int64_t quelmDsGroup = 0;
    foundation::UUID identifier;
    std::string lastModifiedDate;
    std::string status;
    std::string name;
    std::optional<std::string> internalProperties;
    std::vector<DeviceType> targetFamilyDevices;
    std::int64_t version = 0;
    std::optional<std::string> repository;
    bool operator==(const PackageRemoteDecodedData&) const = default;
    static const foundation::coding::RecordCoding<PackageRemoteDecodedData>& coding();
};

// The package form with every family removed of which it also targets a sub-family, after the
// United States entry of the shared product-family catalogue; only targetFamilyDevices may differ.
PackageRemoteEncodedData filterTargetDeviceData(PackageRemoteEncodedData data);

} // namespace vitrane::core
