#include <array>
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
#include "foundation/logging/Log.h"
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

Package::Failure Package::replaceContentFolders(const fs::path& source)
{
    if (!url)
        return std::nullopt;
    const auto& folder = *url;
    // The content held stays what the old folder had: locales not read yet are read before it goes.
    content_.readRemainingLocales();
    constexpr std::array<std::string_view, 3> names
        = {PackageFileNames::contentData, PackageFileNames::assets, PackageFileNames::websites};

    // Everything is checked before anything moves, so a missing folder changes nothing.
    for (const auto name : names) {
        for (const auto& path : {source / name, folder / name}) {
            std::error_code error;
            if (fs::symlink_status(path, error).type() == fs::file_type::not_found || error)
                return AnyError(error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
        }
    }

    const auto tag = foundation::UUID::random().uuidString();
    const auto incoming
        = [&](std::string_view name) { return folder / ("." + std::string(name) + ".incoming-" + tag); };
    const auto outgoing = [&](std::string_view name) { return folder / ("." + std::string(name) + ".old-" + tag); };
    // Undoes the renames done so far, latest first.
    std::vector<std::pair<fs::path, fs::path>> done;
    const auto undo = [&] {
        for (auto step = done.rbegin(); step != done.rend(); ++step) {
            std::error_code ignored;
            fs::rename(step->second, step->first, ignored);
        }
    };
    const auto move = [&](const fs::path& from, const fs::path& to) -> Failure {
        std::error_code error;
        fs::rename(from, to, error);
        if (error) {
            undo();
            return AnyError(error);
        }
        done.emplace_back(from, to);
        return std::nullopt;
    };

    for (const auto name : names) {
        if (auto failure = move(source / name, incoming(name)))
            return failure;
    }
    for (const auto name : names) {
        if (auto failure = move(folder / name, outgoing(name)))
            return failure;
        if (auto failure = move(incoming(name), folder / name))
            return failure;
    }
    for (const auto name : names) {
        std::error_code error;
        fs::remove_all(outgoing(name), error);
        if (error)
            foundation::logging::Log::error(
                [&] { return "The replaced folder " + outgoing(name).string() + " stays: " + error.message(); });
    }

    assets = scanAssets(folder / manifest.assetsDirectoryName());
    if (const auto content = contentData(currentLocale())) {
        for (auto& [key, value] : stringsFromContent(content->contentDataDictionaries))
            strings.try_emplace(key, std::move(value));
    }
    return std::nullopt;
}

} // namespace vitrane::core
