#pragma once

#include <optional>
#include <string>

#include "content/bindingbrowser/BindingBrowserService.h"

namespace vitrane::core {

// Whether the server's content of a request changed since it was fetched: the server's current
// entity tag for the request, or none (unconfigured service, no endpoint, a failed request, no
// tag). The completion runs on the response queue, or at once for the early exits.
void checkContentStatus(BindingBrowserService& service, const QVXContentRequest& request,
    BindingBrowserService::StatusCompletion completion);
foundation::Future<std::optional<std::string>> checkContentStatus(
    BindingBrowserService& service, const QVXContentRequest& request);

} // namespace vitrane::core
