#pragma once

#include <memory>
#include <string_view>

#include "content/bindingbrowser/BindingBrowserService.h"

namespace vitrane::core {

// The bound content kept beside a package ("data.json", the last fetch's responses), read back
// and handed to the binding browser as a fresh fetch would be.

foundation::Result<BindingBrowserService::Responses, foundation::AnyError> decodeStoredContent(
    std::string_view text, const foundation::coding::DecodeOptions& decoder);
// Handles the package folder's "data.json" for the settings' countries. When there is none or it
// does not read, the reason is logged and the completion called.
void loadStoredContent(BindingBrowserService& service, const std::shared_ptr<Package>& package,
    BindingBrowserService::Progress progress, BindingBrowserService::Completion completion);

} // namespace vitrane::core
