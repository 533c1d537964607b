#include "content/builder/PackageContentFetching.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "content/dataservices/SystemDataService.h"
#include "content/model/QuelmProject.h"
#include "content/package/PackageContentServices.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using foundation::logging::Log;

void updateContentData(Package& package, std::vector<Country> countries, bool dynamicContentOnly,
    bool shouldIncludeAssets, bool asPreview, std::shared_ptr<ActivityProgress> progress,
    Package::UpdateCompletion completion)
{
    assert(platform::DispatchQueue::isMainThread());
    const auto monitor = PerformanceMonitor::shared();
    const auto checkpoint = monitor->start("updateContentData");
    const bool withoutProject = *package.settings()->quelmProject() == *QuelmProject::empty();
    if (withoutProject || package.isUpdatingContent) {
        Log::warning(withoutProject ? "Quelm project not set" : "Content update already in progress.");
        monitor->end(checkpoint);
        if (completion)
            completion();
        return;
    }
    package.isUpdatingContent = true;

    std::optional<std::vector<std::string>> filterKeys;
    if (dynamicContentOnly)
        filterKeys = package.allDynamicKeys();

    // Whichever thread the service finishes on, the flag and the caller's completion are the main
    // thread's.
    auto finish = [self = package.shared_from_this(), monitor, checkpoint, completion = std::move(completion)] {
        const auto done = [self, monitor, checkpoint, completion] {
            self->isUpdatingContent = false;
            monitor->end(checkpoint);
            if (completion)
                completion();
        };
        if (platform::DispatchQueue::isMainThread())
            done();
        else
            platform::DispatchQueue::main().async(done);
    };

    const auto service = BindingBrowserServicing::shared();
    if (!service) {
        Log::error("The Binding Browser Service is not configured.");
        finish();
        return;
    }
    service->fetchPackageContent(package.shared_from_this(), std::move(countries), asPreview, std::move(filterKeys),
        dynamicContentOnly, shouldIncludeAssets, std::move(progress), std::move(finish));
}

std::vector<ContentDataEntry> boundContentEntries(Package& package)
{
    if (*package.settings()->quelmProject() == *QuelmProject::empty())
        return {};
    const auto current = package.currentContentData();
    std::vector<ContentDataEntry> entries;
    package.forEachViewData([&](ui::ViewData& node) {
        const auto bound = current->entriesByID.find(node.content());
        if (bound == current->entriesByID.end())
            return;
        const auto own = current->entriesByID.find(bound->second.identifier);
        if (own != current->entriesByID.end())
            entries.push_back(own->second);
    });
    return entries;
}

std::vector<std::string> productFamilyCodesInUse(Package& package)
{
    std::set<std::string> collected;
    for (const auto& entry : boundContentEntries(package))
        collected.insert(entry.identifier.substr(0, entry.identifier.find('.')));

    std::set<std::string> familyCodes;
    for (const auto& type : SystemDataService::shared()->productFamilyDeviceTypesForUS().get())
        familyCodes.insert(type.code);
    std::vector<std::string> codes;
    std::ranges::copy_if(
        collected, std::back_inserter(codes), [&](const auto& code) { return familyCodes.contains(code); });

    std::string description = "[";
    for (const auto& code : codes)
        description += (description.size() > 1 ? ", \"" : "\"") + code + "\"";
    description += "]";
    Log::info("Package " + package.identifierString() + " has codes in use: " + description);
    return codes;
}

void downloadAssetsForKeys(Package& package, const std::vector<std::string>& keys, bool dynamicOnly, bool passedOn,
    Package::UpdateCompletion completion)
{
    const std::set<std::string> uniqueKeys(keys.begin(), keys.end());
    std::vector<ContentDataEntry> entries;
    for (const auto& [locale, content] : package.contentDataForAllLocales()) {
        if (!content)
            continue;
        for (const auto& key : uniqueKeys) {
            const auto found = content->entriesByID.find(key);
            if (found == content->entriesByID.end())
                continue;
            const auto custom = content->entriesByID.find(found->second.customIdentifier.value_or(""));
            const auto& candidate = custom != content->entriesByID.end() ? custom->second : found->second;
            if (dynamicOnly && !candidate.dynamic)
                continue;
            if (std::ranges::find(entries, candidate) == entries.end())
                entries.push_back(candidate);
        }
    }
    const auto service = ImageServicing::shared();
    if (!service) {
        Log::error("No image service to download assets with");
        if (completion)
            completion();
        return;
    }
    service->fetchAssets(std::move(entries), package.shared_from_this(), passedOn, std::move(completion));
}

} // namespace vitrane::core
