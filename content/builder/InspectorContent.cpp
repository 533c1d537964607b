#include "content/builder/InspectorContent.h"

#include "content/package/Package.h"

namespace vitrane::core {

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
    service.fetchContent(inspectorRequest(*package, std::move(filterKeys)), package, shouldDownloadAssets,
        std::move(progress), std::move(completion));
}

} // namespace vitrane::core
