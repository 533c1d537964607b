#include "content/builder/PackagePersistence.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/SealedTexts.h"
#include "content/builder/BuilderSealing.h"
#include "content/builder/FolderFilesV6.h"
#include "content/builder/ManifestV6.h"
#include "content/support/AppVersionInfo.h"
#include "content/support/AttachmentManager.h"
#include "viewengine/actions/ContentActionStore.h"
#include "viewengine/actions/StateProperty.h"

namespace vitrane::core {

using foundation::AnyError;
namespace fs = std::filesystem;

namespace {

using Failure = std::optional<AnyError>;
using Completion = foundation::Future<Failure>;

using v6::descending;
using v6::readJSON;
using v6::writeJSON;

// Steps before the attachments; the sealed copy of the settings is handed on for the files after.
Failure writeFirstFiles(
    Package& package, const fs::path& folder, const EncryptionKey& key, std::shared_ptr<PackageSettings>& sealed)
{
    if (auto failure = writeJSON(folder / "manifest.json", PackageManifestV6{6, package.manifest.identifier}))
        return failure;
    // An independent copy through the settings' own JSON, sealed; the package keeps clear text.
    auto settingsText = encodeJSON(package.settings());
    if (settingsText.isFailure())
        return AnyError(settingsText.error());
    auto copy = decodeJSON<std::shared_ptr<PackageSettings>>(settingsText.value());
    if (copy.isFailure())
        return AnyError(copy.error());
    sealed = copy.value();
    if (auto result = encryptTexts(*sealed, key); result.isFailure())
        return AnyError(result.error());
    if (auto failure = writeJSON(folder / "settings.json", sealed))
        return failure;
    if (auto failure = writeJSON(folder / "status.json", std::string(rawValue(package.status()))))
        return failure;
    std::vector<foundation::UUID> pageIdentifiers;
    for (const auto& page : package.pages())
        pageIdentifiers.push_back(page->identifier());
    if (package.pages().empty())
        pageIdentifiers = package.pageIdentifiers;
    if (auto failure = writeJSON(folder / "pageIdentifiers.json", descending(std::move(pageIdentifiers))))
        return failure;
    if (auto failure = writeJSON(folder / "localData.json", package.locallySourcedData()))
        return failure;
    if (auto failure = writeJSON(folder / "stateProperties.json", package.stateProperties()))
        return failure;
    const auto actions
        = package.contentActionStore ? package.contentActionStore->actions() : std::vector<ui::ContentAction>{};
    if (auto failure = writeJSON(folder / "defaultContentActions.json", actions))
        return failure;
    return writeJSON(folder / "productPriceCodes.json", package.productPriceCodes);
}

// Steps after the attachments. The project, product and families are taken from the sealed copy:
// in clear they would give away what "settings.json" seals (nothing reads these files back).
Failure writeLastFiles(Package& package, const fs::path& folder, const PackageSettings& sealed)
{
    if (auto failure = writeJSON(folder / "quelm_project", sealed.quelmProject()))
        return failure;
    if (auto failure = writeJSON(folder / "quelm_product", sealed.quelmProduct()))
        return failure;
    const auto& families = sealed.productFamilies();
    if (auto failure
        = writeJSON(folder / "class_filter", families.empty() ? sealed.quelmProduct() : families.front().name))
        return failure;
    if (auto failure = writeJSON(folder / "class_filters", sealed.contentClassFilters()))
        return failure;
    if (auto failure = writeJSON(folder / "creator_version.json", AppVersionInfo::current()))
        return failure;
    if (auto failure = writeJSON(folder / "strings.json", package.strings))
        return failure;
    return package.writeProperties(folder);
}

// Steps before the attachments.
Failure readFirstFiles(
    Package& package, const fs::path& folder, const EncryptionKey& key, std::optional<PackageStatus> givenStatus)
{
    auto manifest = readJSON<PackageManifestV6>(folder / "manifest.json");
    if (manifest.isFailure())
        return manifest.error();
    package.manifest.identifier = manifest.value().identifier;
    package.manifest.packageVersion = manifest.value().packageVersion;

    if (auto text = readPackageFile(folder / "creator_version.json"); text.isSuccess()) {
        auto version = decodeJSON<AppVersionInfo>(text.value());
        if (version.isFailure())
            return AnyError(version.error());
        package.creatorVersion = version.value();
    }

    auto settings = readJSON<std::shared_ptr<PackageSettings>>(folder / "settings.json");
    if (settings.isFailure())
        return settings.error();
    package.setSettings(settings.value());
    decryptTexts(*settings.value(), key);
    const auto projectID = settings.value()->quelmProject() ? settings.value()->quelmProject()->id() : 0;
    const auto& projects = SystemDataService::shared()->quelmProjects().get();
    const auto found = std::find_if(projects.begin(), projects.end(),
        [&](const std::shared_ptr<QuelmProject>& project) { return project && project->id() == projectID; });
    settings.value()->setQuelmProject(found != projects.end() ? *found : settings.value()->quelmProject());

    if (givenStatus) {
        package.assignStatus(*givenStatus);
    } else {
        auto text = readJSON<std::string>(folder / "status.json");
        if (text.isFailure())
            return text.error();
        package.assignStatus(packageStatusFromRawValue(text.value()).value_or(PackageStatus::draft));
    }

    auto pageIdentifiers = readJSON<std::vector<foundation::UUID>>(folder / "pageIdentifiers.json");
    if (pageIdentifiers.isFailure())
        return pageIdentifiers.error();
    package.pageIdentifiers = std::move(pageIdentifiers.value());

    auto localData = readJSON<std::vector<ContentDataDictionary>>(folder / "localData.json");
    if (localData.isFailure())
        return localData.error();
    package.applyLocallySourcedData(std::move(localData.value()));

    auto stateProperties = readJSON<Package::StateProperties>(folder / "stateProperties.json");
    if (stateProperties.isFailure())
        return stateProperties.error();
    package.setStateProperties(std::move(stateProperties.value()));

    auto actions = readJSON<std::vector<ui::ContentAction>>(folder / "defaultContentActions.json");
    if (actions.isFailure())
        return actions.error();
    if (!package.contentActionStore)
        package.contentActionStore = std::make_shared<ui::ContentActionStore>(std::vector<ui::ContentAction>{});
    package.contentActionStore->setActions(std::move(actions.value()));

    // Optional, and never a failure.
    if (auto codes = readJSON<std::vector<std::string>>(folder / "productPriceCodes.json"); codes.isSuccess())
        package.productPriceCodes = std::move(codes.value());
    return std::nullopt;
}

} // namespace

foundation::Future<PackagePersistence::Failure> PackagePersistence::write(
    Package& package, const fs::path& folder, const EncryptionKey& key)
{
    auto sealed = std::shared_ptr<PackageSettings>();
    if (auto failure = writeFirstFiles(package, folder, key, sealed))
        return Completion::withValue(std::move(failure));
    auto owner = package.shared_from_this();
    return package.writeAttachments(folder).map([owner, folder, sealed](const Failure& copied) -> Failure {
        if (copied)
            return copied;
        return writeLastFiles(*owner, folder, *sealed);
    });
}

foundation::Future<PackagePersistence::Failure> PackagePersistence::read(
    Package& package, const fs::path& folder, const EncryptionKey& key, std::optional<PackageStatus> status)
{
    if (auto failure = readFirstFiles(package, folder, key, status))
        return Completion::withValue(std::move(failure));
    auto owner = package.shared_from_this();
    return AttachmentManager::load(folder / "Attachments")
        .map([owner](const AttachmentManager::Loaded& loaded) -> Failure {
            if (loaded.isFailure())
                return AnyError(loaded.error());
            owner->settings()->setAttachments(loaded.value());
            owner->settings()->attachmentsDidChange();
            return std::nullopt;
        });
}

} // namespace vitrane::core
