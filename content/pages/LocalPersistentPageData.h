#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/model/DeviceType.h"
#include "content/pages/PageSettings.h"
#include "content/records/LocalRecordData.h"
#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

struct PageRecordKind;

// A page's own state as stored, as a JSON text, under Page::pageDataKey in its properties file.
// Project, product and families default to the settings' when absent or unreadable.
struct LocalPersistentPageData {
    std::shared_ptr<PageSettings> settings = std::make_shared<PageSettings>();
    std::string status;
    std::vector<foundation::UUID> componentIdentifiers;
    std::shared_ptr<const QuelmProject> quelmProject;
    std::optional<std::string> quelmProduct;
    std::int64_t contentVersion = 0;
    std::optional<std::vector<foundation::UUID>> containingPackages;
    std::optional<std::vector<DeviceType>> productFamilies;
    std::optional<foundation::UUID> duplicateOfPage;

    // The record to write: the settings' project, product and families, and the identifiers sorted
    // by their upper-case texts, greatest first.
    static LocalPersistentPageData make(std::shared_ptr<PageSettings> settings, std::string status,
        std::vector<foundation::UUID> componentIdentifiers, std::int64_t contentVersion,
        std::optional<std::vector<foundation::UUID>> containingPackages,
        std::optional<foundation::UUID> duplicateOfPage);

    // Every field, the settings by all their values.
    bool operator==(const LocalPersistentPageData& other) const;

    static const foundation::coding::RecordCoding<LocalPersistentPageData>& coding();
};

// The record of page version 3.
using LocalPersistentPageData_v3 = LegacyLocalRecordData<PageRecordKind>;

} // namespace vitrane::core
