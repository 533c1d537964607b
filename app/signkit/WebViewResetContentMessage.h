#pragma once

#include <optional>
#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"

namespace vitrane::app {

// What a page asks to reset: {"content": "all" | "allWebViews" | "self", "webViewIdentifier": "..."}.
// "content" is required and any other text fails; the identifier may be left out.
struct WebViewResetContentMessageParameters {
    enum class ResetContentKind { package, allWebViews, webView };
    friend constexpr auto rawValues(ResetContentKind)
    {
        return foundation::rawValueTable<ResetContentKind>({{ResetContentKind::package, "all"},
            {ResetContentKind::allWebViews, "allWebViews"}, {ResetContentKind::webView, "self"}});
    }

    std::optional<std::string> webViewIdentifier;
    ResetContentKind contentKind = ResetContentKind::package;

    bool operator==(const WebViewResetContentMessageParameters&) const = default;
    static const foundation::coding::RecordCoding<WebViewResetContentMessageParameters>& coding();
};

// The reset-content message a page posts: {"action": "resetContent", "params": {...}}. "action"
// and "params" are required. The bridge adds the sending web view's identifier at the top level
// before the application receives the message; it is read too, as the fallback for a "self"
// reset whose parameters name no web view. Other keys are ignored.
struct WebViewResetContentMessage {
    static constexpr const char* resetContentAction = "resetContent";

    std::string action;
    WebViewResetContentMessageParameters params;
    std::optional<std::string> webViewIdentifier;

    bool operator==(const WebViewResetContentMessage&) const = default;
    static const foundation::coding::RecordCoding<WebViewResetContentMessage>& coding();
};

} // namespace vitrane::app
