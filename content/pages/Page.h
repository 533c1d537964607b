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

#include "content/pages/PageManifest.h"
#include "content/pages/PageSettings.h"
#include "content/pages/PageStatus.h"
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

class Component;
struct LocalPersistentPageData;

// One page of a package: a tree of view nodes with its manifest, settings, status, free-form
// properties and the components it uses. Stored as a folder of "manifest.json", the properties
// file (the local data record inside it as a JSON text under pageDataKey) and "viewData.json";
// the tree is decoded only when first asked for. Shared; no lock of its own: used by one thread
// at a time.
class Page : public platform::ObservableObject {
public:
    using Settings = PageSettings;
    using Status = PageStatus;
    // None on success.
    using Failure = std::optional<foundation::AnyError>;

    static constexpr std::string_view pageDataKey = "com.vastel.vitrane.page.data";
    static constexpr std::string_view entityType = "com.vastel.vitrane.page";
    static constexpr int currentPageVersion = 7;
    static constexpr int legacyPageVersion = 3;
    static constexpr std::string_view manifestFileName = "manifest.json";
    static constexpr std::string_view settingsFileName = "settings.json";
    static constexpr std::string_view propertiesFileName = "properties.json";
    static constexpr std::string_view viewDataFileName = "viewData.json";

    // A new, blank page: draft, "Untitled Page", manifest version 1, page version 7.
    explicit Page(foundation::UUID identifier);
    ~Page() override;
    static std::shared_ptr<Page> make(foundation::UUID identifier);
    // A blank page with a new identifier and the name.
    static std::shared_ptr<Page> make(std::string name);

    // The page of a folder (the package folder holding it is not used); an identifier given
    // replaces the manifest's. "settings.json" is taken when it reads. Version 3 folders take their
    // tree from the record's Base64; others need "viewData.json" and may lack the properties file.
    static foundation::Result<std::shared_ptr<Page>, foundation::AnyError> read(const std::filesystem::path& packageURL,
        const std::filesystem::path& pageURL, std::optional<foundation::UUID> identifier = std::nullopt);

    PageManifest manifest;
    // Changed only by the component operations below and by loaders.
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    // Sorted by the identifiers' upper-case texts, greatest first, whenever the page rebuilds it.
    std::vector<foundation::UUID> componentIdentifiers;
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Status status = Status::draft;
    std::int64_t quelmDsGroup = 0;
    std::int64_t contentVersion = 0;
    AppVersionInfo creatorVersion = AppVersionInfo::current();
    bool isNewerFormatThanServer = false;
    std::map<std::string, std::shared_ptr<Page>> pageSnapshots;
    std::optional<foundation::UUID> duplicateOfPage;
    std::vector<foundation::UUID> containingPackages;

    const foundation::UUID& identifier() const { return manifest.identifier; }
    std::string identifierString() const { return manifest.identifier.uuidString(); }
    // Local and draft pages only.
    bool isEditable() const { return status == Status::local || status == Status::draft; }

    // The free-form properties (the properties file's object).
    const boost::json::object& properties() const { return *properties_; }
    void setProperties(boost::json::object properties);

    // The bytes of "viewData.json". Setting them drops the decoded tree.
    const std::string& encodedViewData() const { return encodedViewData_; }
    void setEncodedViewData(std::string bytes);
    // The decoded tree, cached after the first successful decoding and flagged as the root on every
    // read; bytes that do not decode give a new blank tree each time, not cached, silently.
    std::shared_ptr<ui::ViewData> decodedViewData();
    // Caches the tree and encodes it (pretty, sorted keys) into encodedViewData; when it cannot be
    // encoded, the previous bytes stay and the failure is logged.
    void setDecodedViewData(std::shared_ptr<ui::ViewData> tree);
    void modifyDecodedViewData(const std::function<void(ui::ViewData&)>& change);
    // Drops the decoded tree; the bytes stay, so the next read decodes again.
    void close();

    void addComponent(std::shared_ptr<Component> component);
    void removeComponent(const std::shared_ptr<Component>& component);
    void removeComponent(const foundation::UUID& identifier);

    // Manifest, status, contentVersion, settings and trees; then the components one level deep, or
    // else their identifiers in order.
    bool isEqual(Page& other, bool compareComponents);
    bool operator==(Page& other) { return isEqual(other, false); }

    // The whole folder: made when missing (a plain file in its place fails), page version 7,
    // "manifest.json", the properties file, "viewData.json" from the tree; each written whole
    // through a temporary file. The first failure ends it; what was written stays.
    Failure write(const std::filesystem::path& folder);
    Failure writeManifest(const std::filesystem::path& folder);
    // Writes "properties.json" with a fresh record. Without loaded components the stored
    // componentIdentifiers are written, so a read-then-write keeps them.
    Failure writeLocalFiles(const std::filesystem::path& folder);
    // The properties file and "viewData.json"; failures are logged, not returned.
    void save(const std::filesystem::path& folder);

    // The properties file of the folder and the record in it; a missing file (current form) or a
    // missing or unreadable record keeps the current values.
    Failure readLocalFiles(const std::filesystem::path& folder);
    // The version 3 form: the properties file must exist and the tree in the record must decode.
    Failure readLegacyLocalFiles(const std::filesystem::path& folder);

    // Takes the internal properties the builder server sends: they replace `properties`; a record
    // under pageDataKey replaces the settings and is returned.
    foundation::Result<std::optional<LocalPersistentPageData>, foundation::AnyError> applyInternalProperties(
        std::string_view bytes);

private:
    void rebuildComponentIdentifiers();
    Failure readProperties(const std::filesystem::path& folder);
    std::optional<std::string> storedRecordText() const;
    // decodedViewData encoded; the encoder's failure as it is.
    foundation::Result<std::string, foundation::AnyError> encodeTree();

    std::vector<std::shared_ptr<Component>> components_;
    std::unique_ptr<boost::json::object> properties_;
    std::string encodedViewData_;
    std::shared_ptr<ui::ViewData> decodedViewDataCache_;
};

} // namespace vitrane::core
