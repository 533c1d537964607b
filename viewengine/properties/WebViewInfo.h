#pragma once

#include <cstddef>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// Where a web-view node's content lies (a base path, a route path and a route name), the
// bindings of the three prices it shows (empty for none) and whether the content loads ahead of
// time.
struct WebViewInfo {
    std::string routePath;
    std::string routeName;
    std::string basePath;
    std::string fullPriceBinding;
    std::string installmentPriceBinding;
    std::string installmentTermsBinding;
    bool preLoadsWebContent = true;

    WebViewInfo() = default;
    // Without bindings, preloading.
    WebViewInfo(std::string basePath, std::string routeName, std::string routePath);

    bool operator==(const WebViewInfo&) const = default;
    std::size_t hashValue() const;

    // The six texts are required; "preLoadsWebContent" missing or null reads as true, any other
    // value must be a Boolean. Written in full, "basePath" first.
    static const foundation::coding::RecordCoding<WebViewInfo>& coding();
};

} // namespace vitrane::ui
