#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/bindingbrowser/BindingBrowserService.h"

namespace vitrane::core {

// The content a data inspector shows: the request of the package's data-inspector filter (its
// country and accessories, the package's project and class filters) and its fetch.

QVXContentRequest inspectorRequest(Package& package, std::optional<std::vector<std::string>> filterKeys);
// The main and the accessory request of one request, concurrently, handled for the package's
// data-inspector country; the first failure drops the other's answer and ends the fetch (logged,
// completion called, nothing handled). contentFetched is cleared on the main queue first.
void fetchContent(BindingBrowserService& service, QVXContentRequest request, const std::shared_ptr<Package>& package,
    bool shouldDownloadAssets, BindingBrowserService::Progress progress, BindingBrowserService::Completion completion);
// fetchContent with the inspector's request.
void fetchInspectorContent(BindingBrowserService& service, const std::shared_ptr<Package>& package,
    std::optional<std::vector<std::string>> filterKeys, bool shouldDownloadAssets,
    BindingBrowserService::Progress progress, BindingBrowserService::Completion completion);

} // namespace vitrane::core
