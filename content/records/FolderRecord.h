#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/support/AppVersionInfo.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/utilities/UUID.h"
#include "platform/reactive/ObservableObject.h"

namespace boost::json {
class object;
}
namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class Component;

// What components and pages share: a record kept as a folder of "manifest.json", the properties
// file (the kind's local data record inside it as a JSON text under the kind's data key) and
// "viewData.json", holding a tree of view nodes and the components nested in it. Shared; no lock
// of its own: used by one thread at a time.
//
// Kind names the record kind:
//   types     Record (the class deriving from FolderRecord<Kind>), Manifest, Settings, Status,
//             LocalData and LegacyLocalData (the record of the legacy folder form, with the tree
//             as Base64);
//   texts     name (in log texts), dataKey, settingsFileName (settings also kept in a file of
//             their own by an older storage; empty for none);
//   versions  currentVersion (written), legacyVersion, version(Manifest&) (the manifest's field);
//   order     sortIdentifiers(identifiers) (the order of componentIdentifiers);
//   settings  quelmProduct(settings), productFamilies(settings) (what a local data record that
//             names none takes from its settings, with the settings' project);
//   choices   marksRootView (the decoded tree is flagged as the root on every read),
//             writesDecodedTree (writing re-encodes the decoded tree rather than writing the bytes
//             as they are, so a folder always gets a tree that reads), propertiesFileOptional (a
//             current-form folder may lack the properties file).
// Record befriends FolderRecord<Kind> and gives nestedComponents() (const and not),
// takeLocalData(const LocalData&) (its own fields of a record read) and
// localDataToWrite(identifiers) (the record to store). The member definitions are in
// FolderRecordDefinitions.h, instantiated once by the kind's source.
template <typename Kind> class FolderRecord : public platform::ObservableObject {
public:
    using Record = typename Kind::Record;
    using Manifest = typename Kind::Manifest;
    using Settings = typename Kind::Settings;
    using Status = typename Kind::Status;
    using LocalData = typename Kind::LocalData;
    // None on success.
    using Failure = std::optional<foundation::AnyError>;

    static constexpr std::string_view manifestFileName = "manifest.json";
    static constexpr std::string_view propertiesFileName = "properties.json";
    static constexpr std::string_view viewDataFileName = "viewData.json";

    ~FolderRecord() override;

    // The record of a folder (the container, the folder holding it, is not used); an identifier
    // given replaces the manifest's. The kind's settings file is taken when it reads. Legacy
    // folders take their tree from the record's Base64; others need "viewData.json". Nested
    // components are not loaded: componentIdentifiers names them.
    static foundation::Result<std::shared_ptr<Record>, foundation::AnyError> read(
        const std::filesystem::path& containerURL, const std::filesystem::path& folderURL,
        std::optional<foundation::UUID> identifier = std::nullopt);

    Manifest manifest;
    // In the kind's order whenever the record rebuilds it.
    std::vector<foundation::UUID> componentIdentifiers;
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Status status = Status::draft;
    std::int64_t quelmDsGroup = 0;
    std::int64_t contentVersion = 0;
    AppVersionInfo creatorVersion = AppVersionInfo::current();
    bool isNewerFormatThanServer = false;

    const foundation::UUID& identifier() const { return manifest.identifier; }
    std::string identifierString() const { return manifest.identifier.uuidString(); }

    // The free-form properties (the properties file's object).
    const boost::json::object& properties() const { return *properties_; }
    void setProperties(boost::json::object properties);

    // The bytes of "viewData.json". Setting them drops the decoded tree.
    const std::string& encodedViewData() const { return encodedViewData_; }
    void setEncodedViewData(std::string bytes);
    // The decoded tree, cached after the first successful decoding; bytes that do not decode give
    // a new blank tree each time, not cached, silently.
    std::shared_ptr<ui::ViewData> decodedViewData();
    // Whether the tree is decoded and cached (decodedViewData() then decodes nothing).
    bool hasDecodedViewData() const { return decodedViewDataCache_ != nullptr; }
    // Caches the tree and encodes it (pretty, sorted keys) into encodedViewData; when it cannot be
    // encoded, the previous bytes stay and the failure is logged.
    void setDecodedViewData(std::shared_ptr<ui::ViewData> tree);
    void modifyDecodedViewData(const std::function<void(ui::ViewData&)>& change);

    void addComponent(std::shared_ptr<Component> component);
    void removeComponent(const std::shared_ptr<Component>& component);
    void removeComponent(const foundation::UUID& identifier);

    // Manifest, status, contentVersion, settings and trees; then the nested components one level
    // deep, or else their identifiers in order.
    bool isEqual(Record& other, bool includingComponents);
    // A friend taking both sides alike, so that C++20's reversed comparison finds one candidate.
    friend bool operator==(Record& a, Record& b) { return a.isEqual(b, false); }

    // The whole folder: made when missing (a plain file in its place fails), the current version,
    // "manifest.json", the properties file, "viewData.json"; each written whole through a
    // temporary file. The first failure ends it; what was written stays.
    Failure write(const std::filesystem::path& folder);
    Failure writeManifest(const std::filesystem::path& folder);
    // Writes "properties.json" with a fresh record. Without loaded nested components the stored
    // componentIdentifiers are written, so a read-then-write keeps them.
    Failure writeLocalFiles(const std::filesystem::path& folder);

    // Takes the internal properties the builder server sends: they replace `properties`; a record
    // under the data key replaces the settings and is returned.
    foundation::Result<std::optional<LocalData>, foundation::AnyError> applyInternalProperties(std::string_view bytes);

protected:
    // A new, empty record of the kind.
    explicit FolderRecord(foundation::UUID identifier);

    // The properties file of the folder and the current-form record in it; a missing or
    // unreadable record keeps the current values.
    Failure readLocalRecord(const std::filesystem::path& folder);
    // The legacy form: the properties file must exist and the tree in the record must decode.
    Failure readLegacyLocalRecord(const std::filesystem::path& folder);
    // The properties file and "viewData.json"; failures are logged, not returned.
    void writeLocalFilesAndTree(const std::filesystem::path& folder);
    void dropDecodedViewData() { decodedViewDataCache_.reset(); }

private:
    Record& self() { return static_cast<Record&>(*this); }
    void rebuildComponentIdentifiers();
    // The properties file's object (empty for another kind of JSON), stored as `properties`.
    Failure readProperties(const std::filesystem::path& folder);
    // The record under the data key, when there is a text there that decodes as Data.
    template <typename Data> std::optional<Data> storedRecord() const;
    // The bytes "viewData.json" gets (see writesDecodedTree).
    foundation::Result<std::string, foundation::AnyError> treeToWrite();

    std::unique_ptr<boost::json::object> properties_;
    std::string encodedViewData_;
    std::shared_ptr<ui::ViewData> decodedViewDataCache_;
};

} // namespace vitrane::core
