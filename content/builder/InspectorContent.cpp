#include "content/builder/InspectorContent.h"

#include "content/backend/Country.h"
#include "content/bindingbrowser/FetchGroup.h"
#include "content/package/Package.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {

void callCompletion(const BindingBrowserService::Completion& completion)
{
    if (completion)
        completion();
}

} // namespace

void fetchContent(BindingBrowserService& service, QVXContentRequest request, const std::shared_ptr<Package>& package,
    bool shouldDownloadAssets, BindingBrowserService::Progress progress, BindingBrowserService::Completion completion)
{
    using ContentResult = BindingBrowserService::ContentResult;
    const auto manager = service.configuredManager();
    // A caller waiting for the completion is told, also when nothing can be fetched.
    if (!manager)
        return callCompletion(completion);
    // Observers read the flag on the main queue; it changes only there.
    std::weak_ptr<BindingBrowserService> weak = service.shared_from_this();
    const auto clear = [weak] {
        if (const auto held = weak.lock())
            held->contentFetched_ = false;
    };
    if (platform::DispatchQueue::isMainThread())
        clear();
    else
        platform::DispatchQueue::main().async(clear);

    auto group = std::make_shared<ContentFetchGroup>();
    std::vector<foundation::Future<ContentResult>> children;
    const auto cancelled = group->cancelled;
    const auto dropCancelled = [cancelled](const ContentResult& result) {
        return *cancelled ? ContentResult::failure(CancelledFetch{}) : result;
    };
    children.push_back(
        service.fetchMainContent(request, package, shouldDownloadAssets, manager, progress).map(dropCancelled));
    children.push_back(
        service.fetchAccessoryContent(request, package, shouldDownloadAssets, manager, progress).map(dropCancelled));
    const std::vector<Country> inspected{package->dataInspectorFilter()->filteredCountries()};
    ContentFetchGroup::join(group, std::move(children))
        .onComplete(foundation::Dispatch::immediate,
            [self = service.shared_from_this(), package, inspected, shouldDownloadAssets, progress, completion](
                const ContentResult& result) {
                if (result.isFailure()) {
                    Log::error([&] { return "Fetching content: " + result.error().description(); });
                    return callCompletion(completion);
                }
                self->handleRawContent(
                    package, inspected, result.value(), false, shouldDownloadAssets, true, progress, completion);
            });
}

QVXContentRequest inspectorRequest(Package& package, std::optional<std::vector<std::string>> filterKeys)
{
    const auto& filter = *package.dataInspectorFilter();
    QVXContentRequest request;
    request.geo = {filter.filteredCountries().countryCode2L};
    request.quelm.projectId = package.quelmProjectId();
    request.quelm.products = {package.quelmProduct()};
    for (const auto& type : package.contentClassFilters())
        request.classFilter.push_back(type.name);
    request.filterKeys = filterKeys.value_or(std::vector<std::string>{});
    request.accessories = filter.filteredAccessoryMPNs();
    request.preAnnounced = package.isPreAnnounce();
    if (request.preAnnounced)
        request.packageId = package.effectiveIdentifier().uuidString();
    request.preview = false;
    return request;
}

void fetchInspectorContent(BindingBrowserService& service, const std::shared_ptr<Package>& package,
    std::optional<std::vector<std::string>> filterKeys, bool shouldDownloadAssets,
    BindingBrowserService::Progress progress, BindingBrowserService::Completion completion)
{
    fetchContent(service, inspectorRequest(*package, std::move(filterKeys)), package, shouldDownloadAssets,
        std::move(progress), std::move(completion));
}

} // namespace vitrane::core
