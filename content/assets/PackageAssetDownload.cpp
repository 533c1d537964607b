#include "content/assets/PackageAssetDownload.h"

#include <set>
#include <system_error>

#include "content/assets/AssetPaths.h"
#include "content/assets/ImageService.h"
#include "content/contentdata/ContentData.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/Package.h"
#include "content/package/PackageAssets.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {

using Copied = foundation::Result<bool, foundation::AnyError>;

struct DownloadFailed {
    std::string message;
    std::string description() const { return message; }
};

// The steps that hop to the main queue, kept out of the coroutine below: lambdas made inside a
// coroutine's body do not reliably keep their captures with this compiler.
foundation::Future<std::vector<ContentDataEntry>> entriesOnMain(
    std::shared_ptr<Package> package, std::vector<std::string> identifiers, bool updateOnly)
{
    return foundation::Future<std::vector<ContentDataEntry>>::run(
        foundation::Dispatch::main, [package = std::move(package), identifiers = std::move(identifiers), updateOnly] {
            return contentEntriesInAllLocales(*package, identifiers, updateOnly);
        });
}

foundation::Future<int> fetchOnMain(std::shared_ptr<ImageService> service, std::vector<ContentDataEntry> missing,
    std::shared_ptr<Package> package, bool ignoringLocalCache)
{
    return foundation::Future<int>::resolving(foundation::Dispatch::main,
        [service = std::move(service), missing = std::move(missing), package = std::move(package), ignoringLocalCache](
            auto resolve) {
            // The batch rescans the package when it ends, after the archive copies made before it.
            service->fetchAssets(
                missing, package, ignoringLocalCache, ImageService::BatchRescan::always, [resolve] { resolve(0); });
        });
}

foundation::Future<int> rescanOnMain(std::shared_ptr<Package> package)
{
    return foundation::Future<int>::run(foundation::Dispatch::main, [package = std::move(package)] {
        if (const auto folder = package->assetsURL())
            package->assets = scanAssets(*folder);
        return 0;
    });
}

foundation::Future<AssetDownloadFailure> runDownload(
    std::shared_ptr<Package> package, std::vector<std::string> identifiers, bool updateOnly, bool ignoringLocalCache)
{
    // The content maps belong to the main queue, where views read them.
    const auto entries = co_await entriesOnMain(package, identifiers, updateOnly);
    const auto service = ImageService::shared();
    std::vector<ContentDataEntry> missing;
    if (const auto archive = service->contentArchiveService()) {
        for (const auto& entry : entries) {
            if (!entry.value) {
                missing.push_back(entry);
                continue;
            }
            const auto copied = co_await copyArchiveContent(package, *entry.value, archive);
            if (!copied.isSuccess())
                co_return AssetDownloadFailure(copied.error());
            if (!copied.value())
                missing.push_back(entry);
        }
    } else {
        missing = entries;
    }
    for (const auto& entry : missing)
        if (entry.value)
            Log::info("Asset entries missing from archives: " + *entry.value);
    if (!missing.empty()) {
        // A hold instead of saving and restoring the flag, so overlapping downloads leave it right.
        service->beginNotificationHold();
        Log::info("Downloading missing assets - start");
        co_await fetchOnMain(service, missing, package, ignoringLocalCache);
        service->endNotificationHold();
        Log::info("Downloading missing assets - end");
    } else {
        co_await rescanOnMain(package);
    }
    co_return std::nullopt;
}

foundation::Future<Copied> runArchiveCopy(
    std::shared_ptr<Package> package, std::string path, std::shared_ptr<ContentArchiveService> service)
{
    const auto source = co_await service->localURL(path);
    if (!source)
        co_return Copied::success(false);
    const auto assets = package->assetsURL();
    if (!assets)
        co_return Copied::success(false);
    const auto destination = pathInside(*assets, path);
    if (!destination)
        co_return Copied::failure(foundation::AnyError(ImageServiceError::outsideAssetsFolder));
    std::error_code error;
    if (std::filesystem::exists(*destination, error))
        co_return Copied::success(false);
    Log::debug("Asset cache: Copying asset from the content archive service: " + source->string() + " to "
        + destination->string());
    std::filesystem::create_directories(destination->parent_path(), error);
    if (error || !std::filesystem::is_directory(destination->parent_path()))
        co_return Copied::failure(
            foundation::AnyError(DownloadFailed{"Can't create directory for archived destination: "
                + (error ? error.message() : destination->parent_path().string())}));
    std::filesystem::copy_file(*source, *destination, error);
    if (error)
        co_return Copied::failure(
            foundation::AnyError(DownloadFailed{"Can't copy asset to package: " + error.message()}));
    co_return Copied::success(true);
}

} // namespace

std::vector<ContentDataEntry> contentEntries(const std::vector<std::string>& identifiers,
    const std::vector<std::shared_ptr<ContentData>>& contents, bool dynamicOnly)
{
    const std::set<std::string> unique(identifiers.begin(), identifiers.end());
    std::vector<ContentDataEntry> kept;
    for (const auto& content : contents) {
        if (!content)
            continue;
        const auto& index = content->entriesByID;
        for (const auto& identifier : unique) {
            const auto found = index.find(identifier);
            if (found == index.end())
                continue;
            const ContentDataEntry* entry = &found->second;
            if (const auto custom = index.find(entry->customIdentifier.value_or("")); custom != index.end())
                entry = &custom->second;
            else if (entry->type == "public.link" && entry->value)
                if (const auto target = index.find(*entry->value); target != index.end())
                    entry = &target->second;
            if (dynamicOnly && !entry->dynamic)
                continue;
            if (std::ranges::find(kept, *entry) == kept.end())
                kept.push_back(*entry);
        }
    }
    return kept;
}

std::vector<ContentDataEntry> contentEntriesInAllLocales(
    Package& package, const std::vector<std::string>& identifiers, bool dynamicOnly)
{
    std::vector<std::shared_ptr<ContentData>> contents;
    for (const auto& [locale, content] : package.contentDataForAllLocales())
        contents.push_back(content);
    return contentEntries(identifiers, contents, dynamicOnly);
}

std::vector<ContentDataEntry> contentEntriesInCurrentLocale(
    Package& package, const std::vector<std::string>& identifiers, bool dynamicOnly)
{
    return contentEntries(identifiers, {package.contentData(package.currentLocale())}, dynamicOnly);
}

foundation::Future<foundation::Result<bool, foundation::AnyError>> copyArchiveContent(
    const std::shared_ptr<Package>& package, std::string path, std::shared_ptr<ContentArchiveService> service)
{
    return runArchiveCopy(package, std::move(path), std::move(service));
}

foundation::Future<AssetDownloadFailure> downloadAssets(const std::shared_ptr<Package>& package,
    std::vector<std::string> identifiers, bool updateOnly, bool ignoringLocalCache, std::shared_ptr<ActivityProgress>)
{
    return runDownload(package, std::move(identifiers), updateOnly, ignoringLocalCache);
}

} // namespace vitrane::core
