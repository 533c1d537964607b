#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/PageStatus.h"
#include "content/pages/PageManifest.h"
#include "content/pages/PageSettings.h"
#include "content/records/FolderRecord.h"
#include "content/records/LocalRecordData.h"

namespace vitrane::core {

class Component;
class Page;
struct LocalPersistentPageData;

// The page kind of folder record (see FolderRecord).
struct PageRecordKind {
    using Record = Page;
    using Manifest = PageManifest;
    using Settings = PageSettings;
    using Status = PageStatus;
    using LocalData = LocalPersistentPageData;
    using LegacyLocalData = LegacyLocalRecordData<PageRecordKind>;

    static constexpr std::string_view name = "Page";
    static constexpr std::string_view dataKey = "com.vastel.vitrane.page.data";
    static constexpr std::string_view settingsFileName = "settings.json";
    static constexpr int currentVersion = 7;
    static constexpr int legacyVersion = 3;
    static int& version(Manifest& manifest) { return manifest.pageVersion; }
    // By the identifiers' upper-case texts, greatest first.
    static void sortIdentifiers(std::vector<foundation::UUID>& identifiers);
    static const std::string& quelmProduct(const Settings& settings) { return settings.quelmProduct(); }
    static const std::vector<DeviceType>& productFamilies(const Settings& settings)
    {
        return settings.productFamilies();
    }
    static constexpr bool marksRootView = true;
    static constexpr bool writesDecodedTree = true;
    static constexpr bool propertiesFileOptional = true;
};

// One page of a package: a tree of view nodes with its manifest, settings, status, free-form
// properties and the components it uses. Stored as a folder of "manifest.json", the properties
// file (the local data record inside it as a JSON text under pageDataKey) and "viewData.json";
// the tree is decoded only when first asked for, and flagged as the root on every read. A
// current-form folder without a properties file reads as a draft without local data; writing
// writes the decoded tree. Reading, writing, the trees and the components are FolderRecord's.
// Shared; no lock of its own: used by one thread at a time.
class Page : public FolderRecord<PageRecordKind> {
public:
    static constexpr std::string_view pageDataKey = PageRecordKind::dataKey;
    static constexpr std::string_view entityType = "com.vastel.vitrane.page";
    static constexpr int currentPageVersion = PageRecordKind::currentVersion;
    static constexpr int legacyPageVersion = PageRecordKind::legacyVersion;
    static constexpr std::string_view settingsFileName = PageRecordKind::settingsFileName;

    // A new, blank page: draft, "Untitled Page", manifest version 1, page version 7.
    explicit Page(foundation::UUID identifier);
    ~Page() override;
    static std::shared_ptr<Page> make(foundation::UUID identifier);
    // A blank page with a new identifier and the name.
    static std::shared_ptr<Page> make(std::string name);

    // Changed only by the component operations and by loaders.
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    std::map<std::string, std::shared_ptr<Page>> pageSnapshots;
    std::optional<foundation::UUID> duplicateOfPage;
    std::vector<foundation::UUID> containingPackages;

    // Local and draft pages only.
    bool isEditable() const { return status == Status::local || status == Status::draft; }

    // Drops the decoded tree; the bytes stay, so the next read decodes again.
    void close();

    // The properties file and "viewData.json" from the tree; failures are logged, not returned.
    void save(const std::filesystem::path& folder) { writeLocalFilesAndTree(folder); }

    // The properties file of the folder and the record in it; a missing file (current form) or a
    // missing or unreadable record keeps the current values.
    Failure readLocalFiles(const std::filesystem::path& folder) { return readLocalRecord(folder); }
    // The version 3 form: the properties file must exist and the tree in the record must decode.
    Failure readLegacyLocalFiles(const std::filesystem::path& folder) { return readLegacyLocalRecord(folder); }

private:
    friend class FolderRecord<PageRecordKind>;
    std::vector<std::shared_ptr<Component>>& nestedComponents() { return components_; }
    const std::vector<std::shared_ptr<Component>>& nestedComponents() const { return components_; }
    void takeLocalData(const LocalPersistentPageData& data);
    LocalPersistentPageData localDataToWrite(std::vector<foundation::UUID> identifiers) const;

    std::vector<std::shared_ptr<Component>> components_;
};

// Instantiated once, by Page.cpp.
extern template class FolderRecord<PageRecordKind>;

} // namespace vitrane::core
