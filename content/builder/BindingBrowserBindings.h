#pragma once

#include <memory>

#include "content/bindingbrowser/BindingBrowserService.h"

namespace vitrane::core {

// The bindings a data browser's pickers edit the binding browser's lists through (main queue).
// Each binding holds the service; the product families' setter does nothing once it is gone.

// Setting a list without "United States" puts it first, as a second change.
BindingBrowserService::ListBinding countriesToUseBinding(const std::shared_ptr<BindingBrowserService>& service);
BindingBrowserService::ListBinding productFamiliesToUseBinding(const std::shared_ptr<BindingBrowserService>& service);
BindingBrowserService::ListBinding accessoriesToUseBinding(const std::shared_ptr<BindingBrowserService>& service);
BindingBrowserService::ListBinding quelmProductsToUseBinding(const std::shared_ptr<BindingBrowserService>& service);

} // namespace vitrane::core
