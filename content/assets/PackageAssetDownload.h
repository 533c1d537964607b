#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"

namespace vitrane::core {

class ActivityProgress;
class ContentArchiveService;
class ContentData;
class Package;
struct ContentDataEntry;

// The entries the identifiers name in each content data, in list order: an entry's custom
// identifier target, else a link's target (one step), else the entry; only dynamic ones when
// asked; equal entries once.
std::vector<ContentDataEntry> contentEntries(const std::vector<std::string>& identifiers,
    const std::vector<std::shared_ptr<ContentData>>& contents, bool dynamicOnly);
std::vector<ContentDataEntry> contentEntriesInAllLocales(
    Package& package, const std::vector<std::string>& identifiers, bool dynamicOnly);
std::vector<ContentDataEntry> contentEntriesInCurrentLocale(
    Package& package, const std::vector<std::string>& identifiers, bool dynamicOnly);

using AssetDownloadFailure = std::optional<foundation::AnyError>;

// Copies the asset at the relative path from the content archives into the package's assets
// folder. True when a file was copied; false when the archive has none, the package has no
// folder or the file is already there; an error when the folder cannot be made or the copy fails.
foundation::Future<foundation::Result<bool, foundation::AnyError>> copyArchiveContent(
    const std::shared_ptr<Package>& package, std::string path, std::shared_ptr<ContentArchiveService> service);

// Brings the files of the entries the identifiers name (in every locale; dynamic ones only with
// updateOnly) into the package: from the content archives, else through the shared image
// service, then rescans the package's assets on the main queue. Runs off the main queue and never
// blocks it; completes with the first archive-copy failure (nothing rescanned then).
foundation::Future<AssetDownloadFailure> downloadAssets(const std::shared_ptr<Package>& package,
    std::vector<std::string> identifiers, bool updateOnly, bool ignoringLocalCache,
    std::shared_ptr<ActivityProgress> progress = nullptr);

} // namespace vitrane::core
