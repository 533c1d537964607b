#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/components/ComponentManifest.h"
#include "content/components/ComponentSettings.h"
#include "content/components/ComponentStatus.h"
#include "content/support/AppVersionInfo.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "platform/reactive/ObservableObject.h"

namespace boost::json {
class object;
}
namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

struct LocalPersistentComponentData;

// A reusable piece of a package: a tree of view nodes with its own manifest, settings, status,
// free-form properties and the identifiers of the components nested in it. Stored as a folder of
// "manifest.json", the properties file (the local data record inside it as a JSON text under
// componentDataKey) and "viewData.json". Shared; no lock of its own: used by one thread at a time.
class Component : public platform::ObservableObject {
public:
    using Settings = ComponentSettings;
    using Status = ComponentStatus;
    // None on success.
    using Failure = std::optional<foundation::AnyError>;

    static constexpr std::string_view componentDataKey = "com.vastel.vitrane.component.data";
    static constexpr std::string_view entityType = "com.vastel.vitrane.component";
    static constexpr int currentComponentVersion = 6;
    static constexpr std::string_view manifestFileName = "manifest.json";
    static constexpr std::string_view propertiesFileName = "properties.json";
    static constexpr std::string_view viewDataFileName = "viewData.json";

    // A new, empty component: draft, "Untitled Component", manifest version 1, componentVersion 6.
    explicit Component(foundation::UUID identifier);
    ~Component() override;
    static std::shared_ptr<Component> make(foundation::UUID identifier);

    // The component of a folder (the container, the folder holding it, is not used); an identifier
    // given replaces the manifest's. Version 3 folders take their tree from the record's Base64;
    // others need "viewData.json". Nested components are not loaded: componentIdentifiers names them.
    static foundation::Result<std::shared_ptr<Component>, foundation::AnyError> read(
        const std::filesystem::path& containerURL, const std::filesystem::path& componentURL,
        std::optional<foundation::UUID> identifier = std::nullopt);

    ComponentManifest manifest;
    std::vector<std::shared_ptr<Component>> components;
    // Sorted by the identifiers' upper-case texts whenever the component rebuilds it.
    std::vector<foundation::UUID> componentIdentifiers;
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Status status = Status::draft;
    std::int64_t quelmDsGroup = 0;
    std::int64_t contentVersion = 0;
    AppVersionInfo creatorVersion = AppVersionInfo::current();
    bool isNewerFormatThanServer = false;
    std::map<std::string, std::shared_ptr<Component>> componentSnapshots;
    std::optional<foundation::UUID> duplicateOfComponent;
    std::vector<foundation::UUID> containingPages;
    std::vector<foundation::UUID> containingComponents;

    const foundation::UUID& identifier() const { return manifest.identifier; }
    std::string identifierString() const { return manifest.identifier.uuidString(); }

    // The free-form properties (the properties file's object).
    const boost::json::object& properties() const { return *properties_; }
    void setProperties(boost::json::object properties);

    // The bytes of "viewData.json". Setting them drops the decoded tree.
    const std::string& encodedViewData() const { return encodedViewData_; }
    void setEncodedViewData(std::string bytes);
    // The decoded tree, cached after the first successful decoding; a tree that does not decode
    // gives a new blank tree each time, not cached.
    std::shared_ptr<ui::ViewData> decodedViewData();
    // Caches the tree and encodes it (pretty, sorted keys) into encodedViewData; when it cannot be
    // encoded, the previous bytes stay and the failure is logged.
    void setDecodedViewData(std::shared_ptr<ui::ViewData> tree);
    void modifyDecodedViewData(const std::function<void(ui::ViewData&)>& change);

    void addComponent(std::shared_ptr<Component> component);
    void removeComponent(const std::shared_ptr<Component>& component);
    void removeComponent(const foundation::UUID& identifier);

    // Manifest, status, contentVersion, settings and trees; then the nested components one level
    // deep, or else their identifiers.
    bool isEqual(Component& other, bool includingComponents);
    bool operator==(Component& other) { return isEqual(other, false); }

    // The whole folder: made when missing (a plain file in its place fails), componentVersion 6,
    // "manifest.json", the properties file, "viewData.json"; each written whole through a
    // temporary file. The first failure ends it.
    Failure write(const std::filesystem::path& folder);
    Failure writeManifest(const std::filesystem::path& folder);
    // Writes "properties.json" with a fresh record. Without loaded nested components the stored
    // componentIdentifiers are written, so a read-then-write keeps them.
    Failure writeLocalFiles(const std::filesystem::path& folder);
    // The properties file and "viewData.json"; failures are logged, not returned.
    void writeLocalFilesAndViewData(const std::filesystem::path& folder);

    // Read the properties file of the folder and apply the record; a missing or unreadable record
    // keeps the current values.
    Failure readLocalData(const std::filesystem::path& folder);
    Failure readLocalDataV3(const std::filesystem::path& folder);

    // Takes the internal properties the builder server sends: they replace `properties`; a record
    // under componentDataKey replaces the settings and is returned.
    foundation::Result<std::optional<LocalPersistentComponentData>, foundation::AnyError> applyInternalProperties(
        std::string_view bytes);

private:
    void rebuildComponentIdentifiers();
    // The properties file's object (empty for another kind of JSON), stored as `properties`.
    Failure readProperties(const std::filesystem::path& folder);
    // The record text under componentDataKey, when there is a text there.
    std::optional<std::string> storedRecordText() const;

    std::unique_ptr<boost::json::object> properties_;
    std::string encodedViewData_;
    std::shared_ptr<ui::ViewData> decodedViewDataCache_;
};

} // namespace vitrane::core
