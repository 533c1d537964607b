#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/package/Package.h"

namespace vitrane::core {

class ActivityProgress;

// The builder's fetching of a package's content: the countries' content through the registered
// binding browser service, the files of chosen entries through the registered image service, and
// the bound entries and product-family codes its price forms ask about. The player plays the
// content its packages carry and refreshes it through its own content updates.

// Fetches the countries' content through the registered binding browser service (only the dynamic
// keys, with accessories, when dynamicContentOnly). Refused with a warning and the completion at
// once for a package without a project or while an update runs. Main thread.
void updateContentData(Package& package, std::vector<Country> countries, bool dynamicContentOnly,
    bool shouldIncludeAssets, bool asPreview, std::shared_ptr<ActivityProgress> progress,
    Package::UpdateCompletion completion = {});
// For each node whose content names an entry of the current locale, that entry's own entry.
std::vector<ContentDataEntry> boundContentEntries(Package& package);
// The US product-family codes that name the first component of a bound entry.
std::vector<std::string> productFamilyCodesInUse(Package& package);
// Fetches the files of the entries the keys name in every locale (dynamic ones only when asked)
// through the registered image service; `passedOn` goes to it unchanged.
void downloadAssetsForKeys(Package& package, const std::vector<std::string>& keys, bool dynamicOnly, bool passedOn,
    Package::UpdateCompletion completion = {});

} // namespace vitrane::core
