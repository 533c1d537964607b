#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/ContentDataDictionary.h"
#include "content/package/PackageSettings.h"
#include "content/package/PreviewCanvasSettings.h"
#include "foundation/coding/Codable.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/utilities/UUID.h"
#include "viewengine/actions/ContentAction.h"

namespace boost::json {
class object;
class value;
} // namespace boost::json
namespace vitrane::ui {
class StateProperty;
}

namespace vitrane::core {

// A package's own state, kept as a JSON text (pretty, sorted keys, ISO 8601 dates) under
// packageDataKey in its properties file. The status stays a text here: the package resolves it.
struct LocalPersistentPackageData {
    std::shared_ptr<PackageSettings> settings = std::make_shared<PackageSettings>();
    std::string status;
    std::vector<foundation::UUID> pageIdentifiers;
    std::optional<std::vector<ContentDataDictionary>> localData;
    // None when absent.
    std::shared_ptr<PreviewCanvasSettings> previewCanvasSettings;
    std::optional<std::int64_t> contentVersion;
    std::optional<std::map<std::string, std::shared_ptr<ui::StateProperty>>> stateProperties;
    std::optional<std::vector<ui::ContentAction>> defaultContentActions;

    // Every field; settings, canvas settings and state properties by value.
    bool operator==(const LocalPersistentPackageData& other) const;

    // "settings", "status" and "pageIdentifiers" required; the rest optional, written when held.
    static const foundation::coding::RecordCoding<LocalPersistentPackageData>& coding();
};

// What a properties file holds: the free properties (the local data entry among them) and the
// local data, when its entry is a text that decodes.
struct PackagePropertiesContents {
    std::shared_ptr<boost::json::object> properties;
    std::optional<LocalPersistentPackageData> localData;
};

// Fails when the text is not JSON or its top level is neither an object nor an array.
foundation::Result<PackagePropertiesContents, foundation::AnyError> readPackageProperties(std::string_view text);
// The properties with the record's text under packageDataKey (other entries kept), compact; the
// encoder's failure when the record cannot be written.
foundation::Result<std::string, foundation::AnyError> packagePropertiesText(
    const boost::json::object& properties, const std::optional<LocalPersistentPackageData>& localData);

} // namespace vitrane::core
