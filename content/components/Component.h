#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/components/ComponentManifest.h"
#include "content/components/ComponentSettings.h"
#include "content/model/ComponentStatus.h"
#include "content/records/FolderRecord.h"
#include "content/records/LocalRecordData.h"

namespace vitrane::core {

class Component;
struct LocalPersistentComponentData;

// The component kind of folder record (see FolderRecord).
struct ComponentRecordKind {
    using Record = Component;
    using Manifest = ComponentManifest;
    using Settings = ComponentSettings;
    using Status = ComponentStatus;
    using LocalData = LocalPersistentComponentData;
    using LegacyLocalData = LegacyLocalRecordData<ComponentRecordKind>;

    static constexpr std::string_view name = "Component";
    static constexpr std::string_view dataKey = "com.vastel.vitrane.component.data";
    static constexpr std::string_view settingsFileName = "";
    static constexpr int currentVersion = 6;
    static constexpr int legacyVersion = 3;
    static int& version(Manifest& manifest) { return manifest.componentVersion; }
    // By the identifiers' upper-case texts.
    static void sortIdentifiers(std::vector<foundation::UUID>& identifiers);
    static const std::string& quelmProduct(const Settings& settings) { return settings.quelmProduct; }
    static const std::vector<DeviceType>& productFamilies(const Settings& settings) { return settings.productFamilies; }
    static constexpr bool marksRootView = false;
    static constexpr bool writesDecodedTree = false;
    static constexpr bool propertiesFileOptional = false;
};

// A reusable piece of a package: a tree of view nodes with its own manifest, settings, status,
// free-form properties and the identifiers of the components nested in it. Stored as a folder of
// "manifest.json", the properties file (the local data record inside it as a JSON text under
// componentDataKey) and "viewData.json". Shared; no lock of its own: used by one thread at a time.
// Reading, writing, the trees and the nested components are FolderRecord's.
class Component : public FolderRecord<ComponentRecordKind> {
public:
    static constexpr std::string_view componentDataKey = ComponentRecordKind::dataKey;
    static constexpr std::string_view entityType = "com.vastel.vitrane.component";
    static constexpr int currentComponentVersion = ComponentRecordKind::currentVersion;

    // A new, empty component: draft, "Untitled Component", manifest version 1, componentVersion 6.
    explicit Component(foundation::UUID identifier);
    ~Component() override;
    static std::shared_ptr<Component> make(foundation::UUID identifier);

    std::vector<std::shared_ptr<Component>> components;
    std::map<std::string, std::shared_ptr<Component>> componentSnapshots;
    std::optional<foundation::UUID> duplicateOfComponent;
    std::vector<foundation::UUID> containingPages;
    std::vector<foundation::UUID> containingComponents;

    // The properties file and "viewData.json"; failures are logged, not returned.
    void writeLocalFilesAndViewData(const std::filesystem::path& folder) { writeLocalFilesAndTree(folder); }

    // Read the properties file of the folder and apply the record; a missing or unreadable record
    // keeps the current values.
    Failure readLocalData(const std::filesystem::path& folder) { return readLocalRecord(folder); }
    Failure readLocalDataV3(const std::filesystem::path& folder) { return readLegacyLocalRecord(folder); }

private:
    friend class FolderRecord<ComponentRecordKind>;
    std::vector<std::shared_ptr<Component>>& nestedComponents() { return components; }
    const std::vector<std::shared_ptr<Component>>& nestedComponents() const { return components; }
    void takeLocalData(const LocalPersistentComponentData& data);
    LocalPersistentComponentData localDataToWrite(std::vector<foundation::UUID> identifiers) const;
};

// Instantiated once, by Component.cpp.
extern template class FolderRecord<ComponentRecordKind>;

} // namespace vitrane::core
