#include <cerrno>

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>

#include "content/components/Component.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/files/PackageFolder.h"
#include "content/files/PlatformError.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/package/PackageAssets.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/coding/Coding.h"
#include "viewengine/actions/ContentActionStore.h"

namespace vitrane::core {

namespace {

using foundation::AnyError;
namespace fs = std::filesystem;

template <typename T> Package::Failure writeReadable(const fs::path& path, const T& value)
{
    auto text = encodeJSON(value);
    if (text.isFailure())
        return AnyError(text.error());
    return writePackageFile(path, text.value());
}

template <typename T> Package::Failure writePlain(const fs::path& path, const T& value)
{
    auto text = foundation::coding::encode(value);
    if (text.isFailure())
        return AnyError(text.error());
    return writePackageFile(path, text.value());
}

std::string folderName(const foundation::UUID& identifier, std::string_view extension)
{
    return identifier.uuidString() + "." + std::string(extension);
}

// Steps up to the attachments, which the caller waits for.
Package::Failure writeUpToAttachments(
    Package& package, const fs::path& folder, bool withContentData, bool combinedContentFile)
{
    if (auto failure = createPackageFolderIfNeeded(folder))
        return failure;
    package.manifest.packageVersion = PackageManifest::currentPackageVersion;
    if (auto failure = writePlain(folder / PackageFileNames::manifest, package.manifest))
        return failure;
    if (auto failure = writePackageFile(folder / PackageFileNames::strings, packageStringsText(package.strings)))
        return failure;
    if (auto failure = package.writeProperties(folder))
        return failure;
    if (auto failure = writeReadable(folder / PackageFileNames::localData, package.locallySourcedData()))
        return failure;
    if (auto failure = package.writeSettings(folder))
        return failure;
    if (withContentData) {
        if (auto failure = package.writeContentData(folder, combinedContentFile))
            return failure;
    }
    for (const auto& page : package.pages()) {
        if (auto failure = page->write(folder / folderName(page->identifier(), "qvpg")))
            return failure;
    }
    if (auto failure = package.writePageIdentifiers(folder))
        return failure;
    // The component's own writer makes the folder, writes the manifest as version 6, its local
    // files and the tree bytes as it holds them.
    for (const auto& component : package.allComponents()) {
        if (auto failure = component->write(folder / folderName(component->identifier(), "qvcmp")))
            return failure;
    }
    return std::nullopt;
}

// Ends the checkpoint whichever way the write ends.
struct WriteCheckpoint {
    PerformanceCheckpoint checkpoint = PerformanceMonitor::shared()->start("Package write");
    void end() const { PerformanceMonitor::shared()->end(checkpoint); }
};

} // namespace

foundation::Future<Package::Failure> Package::write(bool withContentData, bool combinedContentFile)
{
    const auto checkpoint = std::make_shared<WriteCheckpoint>();
    const auto finish = [checkpoint](Failure failure) {
        checkpoint->end();
        return failure;
    };
    if (!url)
        return foundation::Future<Failure>::withValue(
            finish(AnyError(PlatformError::url(PlatformError::cannotWriteToFile))));
    const auto folder = *url;
    if (auto failure = writeUpToAttachments(*this, folder, withContentData, combinedContentFile))
        return foundation::Future<Failure>::withValue(finish(std::move(failure)));
    return writeAttachments(folder).map([folder, finish](const Failure& copied) -> Failure {
        if (copied)
            return finish(copied);
        for (const auto name : {PackageFileNames::assets, PackageFileNames::websites}) {
            if (auto failure = ensureSubfolder(name, folder))
                return finish(std::move(failure));
        }
        return finish(std::nullopt);
    });
}

Package::Failure Package::writeProperties(const fs::path& folder)
{
    LocalPersistentPackageData record;
    record.settings = settings();
    record.status = std::string(rawValue(status()));
    for (const auto& page : pages_)
        record.pageIdentifiers.push_back(page->identifier());
    record.localData = locallySourcedData();
    record.previewCanvasSettings = canvasSettings();
    record.contentVersion = contentVersion;
    record.stateProperties = stateProperties();
    record.defaultContentActions
        = contentActionStore ? contentActionStore->actions() : std::vector<ui::ContentAction>{};
    auto recordText = encodeJSON(record);
    if (recordText.isFailure())
        return AnyError(recordText.error());
    (*properties_)[packageDataKey] = boost::json::string(recordText.value());
    return writePackageFile(
        folder / PackageFileNames::properties, packagePropertiesText(*properties_, std::optional<std::string>{}));
}

Package::Failure Package::writeSettings(const fs::path& folder)
{
    return writeReadable(folder / PackageFileNames::settings, settings());
}

Package::Failure Package::writePageIdentifiers(const fs::path& folder)
{
    return writePackageFile(folder / PackageFileNames::pageIdentifiers, pageIdentifiersText(pageIdentifiers));
}

Package::Failure Package::ensureSubfolder(std::string_view name, const fs::path& folder)
{
    const auto path = folder / name;
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found)
        return std::nullopt;
    fs::create_directory(path, error);
    if (error)
        return AnyError(error);
    return std::nullopt;
}

} // namespace vitrane::core
