#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"

namespace platform::ui {
class BodyContext;
}

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class SessionWebView;
class ViewData;
class WebSession;
struct WebViewRequest;

// Shows a web-content node (local or remote) as a web view of the application's web session
// (`WebSession::shared()`): it works out the folder, route and flags of its node and asks the
// session for a web view, then keeps the page informed: "lifecycleEvent" messages when the web
// view comes on show and leaves it, "accessibilitySettings" messages for every host event of its
// page (local web views only), the node's three price texts in the session's shared store, and a
// presenter for the page's requests to present or dismiss views of the same page.
//
// A view keeps one web view while its folder, route and flags stay the same and releases it to
// the session when they change or the view goes away; its presenter serves the requests of its
// own web view, with its own page's settings, while it is shown.
class VitraneWebView final : public platform::ui::Component {
public:
    VitraneWebView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::optional<platform::ui::GeometryProxy> geometry);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "VitraneWebView"; }

    // The node and the provider its variations resolve with.
    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // Whether the web view may reuse content the session preloaded for the node.
    bool allowPreloading = true;

    // The node's route; the route of the visitor's locale in the standard defaults wins.
    std::string route() const;
    // The node's web content folder across its variations; none when the provider has none.
    std::optional<std::filesystem::path> webDirectory() const;
    // The node's identifier in upper case: it names the web view.
    std::string webViewIdentifier() const;
    // What the view asks the session for; none without a folder.
    std::optional<WebViewRequest> webViewRequest(bool isInspectable) const;

    // The steps that keep the page informed.
    void sendAccessibilitySettings(SessionWebView& webView) const;
    void sendLifecycleEvent(const std::string& event, SessionWebView& webView) const;
    // The three price texts in the session's shared store ("" for an empty binding).
    void publishPriceBindings(WebSession& session) const;
    // Asks every local web view of the page to send its accessibility settings again.
    void announceHostEvent(const std::shared_ptr<CompositeSettings>& settings) const;

    struct WebViewSlot;

private:
    platform::ui::View webViewContent(const std::shared_ptr<SessionWebView>& webView, std::size_t generation) const;

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::optional<platform::ui::GeometryProxy> geometry_;
};

} // namespace vitrane::ui
