#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/components/ComponentSettings.h"
#include "content/model/DeviceType.h"
#include "content/records/LocalRecordData.h"
#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

class QuelmProject;
struct ComponentRecordKind;

// A component's own state as stored, as a JSON text, under Component::componentDataKey in its
// properties file. Project, product and families default to the settings' when absent or unreadable.
struct LocalPersistentComponentData {
    std::shared_ptr<ComponentSettings> settings = std::make_shared<ComponentSettings>();
    std::string status;
    std::vector<foundation::UUID> componentIdentifiers;
    std::shared_ptr<const QuelmProject> quelmProject;
    std::optional<std::string> quelmProduct;
    std::optional<std::vector<DeviceType>> productFamilies;
    std::int64_t contentVersion = 0;
    std::optional<std::vector<foundation::UUID>> containingPages;
    std::optional<foundation::UUID> duplicateOfComponent;

    // The record with the settings' project, product and families where none is given, and the
    // identifiers sorted by their upper-case texts.
    static LocalPersistentComponentData make(std::shared_ptr<ComponentSettings> settings, std::string status,
        std::vector<foundation::UUID> componentIdentifiers, std::int64_t contentVersion,
        std::optional<std::vector<foundation::UUID>> containingPages,
        std::optional<foundation::UUID> duplicateOfComponent);

    // Every field, the settings by all their values.
    bool operator==(const LocalPersistentComponentData& other) const;

    static const foundation::coding::RecordCoding<LocalPersistentComponentData>& coding();
};

// The record of format version 3.
using LocalPersistentComponentData_v3 = LegacyLocalRecordData<ComponentRecordKind>;

// All values of two settings objects, not only those their equality compares.
bool sameSettingsValues(const ComponentSettings& a, const ComponentSettings& b);

} // namespace vitrane::core
