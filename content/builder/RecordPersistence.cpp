#include "content/builder/RecordPersistence.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/builder/BuilderSealing.h"
#include "content/builder/ComponentSettingsEditing.h"
#include "content/builder/FolderFilesV6.h"
#include "content/builder/ManifestV6.h"
#include "content/builder/ViewTreeCopy.h"
#include "content/components/Component.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/pages/Page.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/SealedTexts.h"
#include "content/support/AppVersionInfo.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using foundation::AnyError;
namespace fs = std::filesystem;

namespace {

using Failure = std::optional<AnyError>;

struct PageKind {
    using Record = Page;
    using Manifest = PageManifestV6;
    using Settings = PageSettings;
    using Status = PageStatus;
    static int& version(Manifest& manifest) { return manifest.pageVersion; }
    static int& recordVersion(Page& page) { return page.manifest.pageVersion; }
    static const std::vector<std::shared_ptr<Component>>& components(Page& page) { return page.components(); }
    static void takeCatalogueProject(Page& page, const std::shared_ptr<QuelmProject>& found)
    {
        // Set again even when the catalogue has none: observers hear the read.
        page.settings->setQuelmProject(found ? found : page.settings->quelmProject());
    }
};

struct ComponentKind {
    using Record = Component;
    using Manifest = ComponentManifestV6;
    using Settings = ComponentSettings;
    using Status = ComponentStatus;
    static int& version(Manifest& manifest) { return manifest.componentVersion; }
    static int& recordVersion(Component& component) { return component.manifest.componentVersion; }
    static const std::vector<std::shared_ptr<Component>>& components(Component& component)
    {
        return component.components;
    }
    static void takeCatalogueProject(Component& component, const std::shared_ptr<QuelmProject>& found)
    {
        if (found)
            setQuelmProject(*component.settings, found);
    }
};

using v6::descending;
using v6::readJSON;
using v6::writeJSON;

std::shared_ptr<QuelmProject> catalogueProject(std::int64_t id)
{
    const auto& projects = SystemDataService::shared()->quelmProjects().get();
    const auto found = std::find_if(projects.begin(), projects.end(),
        [&](const std::shared_ptr<QuelmProject>& project) { return project && project->id() == id; });
    return found == projects.end() ? nullptr : *found;
}

// The plaintext of a file whose bytes are one sealed box; the bytes themselves when they do not
// open under the key.
std::string openSealedFile(std::string_view bytes, const EncryptionKey& key)
{
    const auto opened = openBox(key, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return std::string(opened.begin(), opened.end());
}

template <typename Kind>
Failure writeRecord(typename Kind::Record& record, const fs::path& folder, const EncryptionKey& key)
{
    typename Kind::Manifest manifest;
    Kind::version(manifest) = 6;
    manifest.identifier = record.manifest.identifier;
    if (auto failure = writeJSON(folder / "manifest.json", manifest))
        return failure;
    if (auto failure = writeJSON(folder / "settings.json", record.settings))
        return failure;
    if (auto failure = writeJSON(folder / "status.json", std::string(foundation::rawValue(record.status))))
        return failure;
    if (auto failure = writeJSON(folder / "creator_version.json", AppVersionInfo::current()))
        return failure;
    std::vector<foundation::UUID> identifiers;
    for (const auto& component : Kind::components(record))
        identifiers.push_back(component->identifier());
    if (Kind::components(record).empty())
        identifiers = record.componentIdentifiers;
    if (auto failure = writeJSON(folder / "componentIdentifiers.json", descending(std::move(identifiers))))
        return failure;

    // Sealed and stripped on a copy: the record's own tree stays as it is.
    auto copy = deepCopy(*record.decodedViewData());
    if (copy.isFailure())
        return AnyError(copy.error());
    auto& tree = *copy.value();
    if (auto sealed = encryptAllTexts(tree, key); sealed.isFailure())
        return AnyError(sealed.error());
    tree.visitDescendants([](ui::ViewData& node) { removeChildrenIfViewKind(node); });
    auto text = encodeOnLargeStack(tree);
    if (text.isFailure())
        return AnyError(text.error());
    return writePackageFile(folder / "viewData.json", text.value());
}

template <typename Kind>
Failure readRecord(typename Kind::Record& record, const fs::path& folder, const EncryptionKey& key,
    std::optional<typename Kind::Status> givenStatus)
{
    using Status = typename Kind::Status;
    auto manifest = readJSON<typename Kind::Manifest>(folder / "manifest.json");
    if (manifest.isFailure())
        return manifest.error();
    record.manifest.identifier = manifest.value().identifier;
    Kind::recordVersion(record) = Kind::version(manifest.value());

    auto settings = readJSON<std::shared_ptr<typename Kind::Settings>>(folder / "settings.json");
    if (settings.isFailure())
        return settings.error();
    record.settings = settings.value();
    Kind::takeCatalogueProject(record, catalogueProject(record.settings->quelmProject()->id()));

    if (auto versionText = readPackageFile(folder / "creator_version.json"); versionText.isSuccess()) {
        auto version = decodeJSON<AppVersionInfo>(versionText.value());
        if (version.isFailure())
            return AnyError(version.error());
        record.creatorVersion = version.value();
    }

    if (givenStatus) {
        record.status = *givenStatus;
    } else {
        auto text = readJSON<std::string>(folder / "status.json");
        if (text.isFailure())
            return text.error();
        record.status = foundation::fromRawValue<Status>(text.value()).value_or(Status::draft);
    }

    auto identifiers = readJSON<std::vector<foundation::UUID>>(folder / "componentIdentifiers.json");
    if (identifiers.isFailure())
        return identifiers.error();
    record.componentIdentifiers = std::move(identifiers.value());

    auto bytes = readPackageFile(folder / "viewData.json");
    if (bytes.isFailure())
        return bytes.error();
    auto tree = decodeViewDataOnLargeStack(bytes.value());
    if (tree.isSuccess()) {
        decryptAllTexts(*tree.value(), key);
    } else {
        // An older writer sealed the whole file as one box, its raw bytes. Only a file that is no
        // JSON at all is tried so; any other decoding error is the file's own.
        if (tree.error().kind != foundation::coding::CodingError::Kind::dataCorrupted
            || Kind::recordVersion(record) != 6)
            return AnyError(tree.error());
        tree = decodeViewDataOnLargeStack(openSealedFile(bytes.value(), key));
        if (tree.isFailure())
            return AnyError(tree.error());
    }
    record.setDecodedViewData(std::move(tree.value()));
    return std::nullopt;
}

} // namespace

PagePersistence::Failure PagePersistence::write(Page& page, const fs::path& folder, const EncryptionKey& key)
{
    return writeRecord<PageKind>(page, folder, key);
}

PagePersistence::Failure PagePersistence::read(
    Page& page, const fs::path& folder, const EncryptionKey& key, std::optional<PageStatus> status)
{
    return readRecord<PageKind>(page, folder, key, status);
}

ComponentPersistence::Failure ComponentPersistence::write(
    Component& component, const fs::path& folder, const EncryptionKey& key)
{
    return writeRecord<ComponentKind>(component, folder, key);
}

ComponentPersistence::Failure ComponentPersistence::read(
    Component& component, const fs::path& folder, const EncryptionKey& key, std::optional<ComponentStatus> status)
{
    return readRecord<ComponentKind>(component, folder, key, status);
}

} // namespace vitrane::core
