#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>

#include "content/components/Component.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/package/PackageAssets.h"
#include "content/package/PackageCloseHooks.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "content/support/AttachmentManager.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/coding/Coding.h"
#include "foundation/dispatch/Executor.h"
#include "viewengine/actions/ContentActionStore.h"

namespace vitrane::core {

namespace {

using foundation::AnyError;

// Ends the checkpoint however the load ends.
class LoadCheckpoint {
public:
    explicit LoadCheckpoint(const std::filesystem::path& folder)
        : checkpoint_(PerformanceMonitor::shared()->start("Init package from " + folder.string()))
    {
    }
    ~LoadCheckpoint() { PerformanceMonitor::shared()->end(checkpoint_); }
    LoadCheckpoint(const LoadCheckpoint&) = delete;
    LoadCheckpoint& operator=(const LoadCheckpoint&) = delete;

private:
    PerformanceCheckpoint checkpoint_;
};

bool isFile(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

template <typename T> foundation::Result<T, AnyError> readRecordFile(const std::filesystem::path& path)
{
    using Outcome = foundation::Result<T, AnyError>;
    auto bytes = readPackageFile(path);
    if (bytes.isFailure())
        return Outcome::failure(bytes.error());
    auto decoded = decodeJSON<T>(bytes.value());
    if (decoded.isFailure())
        return Outcome::failure(AnyError(decoded.error()));
    return Outcome::success(std::move(decoded.value()));
}

// The steps of a load after the manifest, on a thread that is not the main one.
Package::Failure fill(Package& package, const std::filesystem::path& folder)
{
    auto manifest = readPackageFile(folder / PackageFileNames::manifest);
    if (manifest.isFailure())
        return manifest.error();
    auto decodedManifest = foundation::coding::decode<PackageManifest>(manifest.value());
    if (decodedManifest.isFailure())
        return AnyError(decodedManifest.error());
    package.manifest = std::move(decodedManifest.value());

    // Views observe the assets, so they are assigned on the main queue; the load waits for it.
    const auto assetsFolder = folder / package.manifest.assetsDirectoryName();
    auto scanned = foundation::Future<std::vector<Asset>>::run(foundation::Dispatch::main, [assetsFolder] {
        return scanAssets(assetsFolder);
    }).wait(platform::DispatchTime::distantFuture());
    if (scanned)
        package.assets = std::move(*scanned);

    if (auto failure = package.readStrings(folder))
        return failure;

    auto properties = readPackageFile(folder / package.manifest.packagePropertiesName());
    if (properties.isFailure())
        return properties.error();
    auto localData = package.readProperties(properties.value());
    if (localData.isFailure())
        return localData.error();
    if (localData.value()) {
        package.pageIdentifiers = localData.value()->pageIdentifiers;
        sortDescending(package.pageIdentifiers);
    }

    if (const auto path = folder / PackageFileNames::localData; isFile(path)) {
        auto dictionaries = readRecordFile<std::vector<ContentDataDictionary>>(path);
        if (dictionaries.isFailure())
            return dictionaries.error();
        // Nothing of the content per locale is loaded yet, so this only stores the list.
        package.applyLocallySourcedData(std::move(dictionaries.value()));
    }
    if (const auto path = folder / PackageFileNames::settings; isFile(path)) {
        auto settings = readRecordFile<std::shared_ptr<PackageSettings>>(path);
        if (settings.isFailure())
            return settings.error();
        package.setSettings(std::move(settings.value()));
    }
    if (const auto path = folder / PackageFileNames::pageIdentifiers; isFile(path)) {
        auto bytes = readPackageFile(path);
        if (bytes.isFailure())
            return bytes.error();
        auto identifiers = parsePageIdentifiers(bytes.value());
        if (identifiers.isFailure())
            return identifiers.error();
        package.pageIdentifiers = std::move(identifiers.value());
    }

    package.loadWebsites(folder);
    package.readLocalSettings();

    auto attachments
        = AttachmentManager::load(folder / PackageFileNames::attachments).wait(platform::DispatchTime::distantFuture());
    if (!attachments)
        return AnyError(std::make_error_code(std::errc::timed_out));
    if (attachments->isFailure())
        return AnyError(attachments->error());
    package.settings()->setAttachments(attachments->value());

    package.url = folder;
    return std::nullopt;
}

} // namespace

foundation::Future<Package::Loaded> Package::load(std::filesystem::path url)
{
    return foundation::Future<Loaded>::run(foundation::Dispatch::background, [url = std::move(url)]() -> Loaded {
        const LoadCheckpoint checkpoint(url);
        // The country check waits until the package is read: the saved selections choose the
        // store first.
        auto package = std::make_shared<Package>();
        if (auto failure = fill(*package, url))
            return Loaded::failure(std::move(*failure));
        package->watchSettings();
        return Loaded::success(std::move(package));
    });
}

Package::Failure Package::readStrings(const std::filesystem::path& folder)
{
    auto bytes = readPackageFile(folder / manifest.packageStringsName());
    if (bytes.isFailure())
        return bytes.error();
    auto parsed = parsePackageStrings(bytes.value());
    if (parsed.isFailure())
        return parsed.error();
    strings = std::move(parsed.value());
    return std::nullopt;
}

foundation::Result<std::optional<LocalPersistentPackageData>, foundation::AnyError> Package::readProperties(
    std::string_view bytes)
{
    using Outcome = foundation::Result<std::optional<LocalPersistentPackageData>, foundation::AnyError>;
    auto contents = readPackageProperties(bytes);
    if (contents.isFailure())
        return Outcome::failure(contents.error());
    setProperties(std::move(*contents.value().properties));
    auto& record = contents.value().localData;
    if (!record)
        return Outcome::success(std::nullopt);
    setSettings(record->settings);
    setStateProperties(record->stateProperties.value_or(StateProperties{}));
    contentVersion = record->contentVersion.value_or(0);
    applyLocallySourcedData(record->localData.value_or(std::vector<ContentDataDictionary>{}));
    setCanvasSettings(
        record->previewCanvasSettings ? record->previewCanvasSettings : std::make_shared<PreviewCanvasSettings>());
    contentActionStore = std::make_shared<ui::ContentActionStore>(
        record->defaultContentActions.value_or(std::vector<ui::ContentAction>{}));
    assignStatus(packageStatusFromRawValue(record->status).value_or(Status::draft));
    return Outcome::success(std::move(record));
}

void Package::close()
{
    content_.removeAllCustomContentProviders();
    for (const auto& page : pages_)
        page->close();
    // The view managers the topics keep for the package, registry by registry in a fixed order,
    // then the package's content providers (PackageCloseHooks.h).
    PackageCloseHooks::standard().run(*this);
}

boost::json::object Package::summary() const
{
    boost::json::array countries;
    for (const auto& country : settings()->countries())
        countries.emplace_back(boost::json::string(country.countryName));
    boost::json::array names;
    boost::json::array identifiers;
    for (const auto& page : pages_) {
        names.emplace_back(boost::json::string(page->settings->name()));
        identifiers.emplace_back(boost::json::string(page->identifierString()));
    }
    boost::json::object summary;
    summary["name"] = boost::json::string(settings()->packageName());
    summary["description"] = boost::json::string(settings()->description());
    summary["countries"] = std::move(countries);
    summary["pages"] = std::move(names);
    summary["page_identifiers"] = std::move(identifiers);
    return summary;
}

} // namespace vitrane::core
