#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

// A web view handed out by the application's web session: a view of the UI runtime showing one
// page, and the way into that page.
class SessionWebView {
public:
    virtual ~SessionWebView();

    // The view that shows the page; every copy shows the same web view.
    virtual platform::ui::View view() = 0;
    // Hands a message (a JSON object, as the message records write it) to the page's script.
    virtual void sendMessage(const std::string& json) = 0;
};

// What a web-content view asks the session for.
struct WebViewRequest {
    // The web content folder and the route inside it.
    std::filesystem::path directory;
    std::string route;
    // The web view preloaded under this identifier is reused when there is one.
    std::optional<std::string> preloadIdentifier;
    // Names the web view: the upper-case identifier of the node it shows.
    std::string webViewIdentifier;
    bool isInspectable = false;
    bool showsScrollIndicators = true;

    bool operator==(const WebViewRequest&) const = default;
};

// Carries out a page's request to present (true) or dismiss (false) the native views tagged so.
using NativeViewPresenter = std::function<void(const std::string& viewTag, bool isPresented)>;

// The application's web session as the web-content views use it: the session serves the web
// content, keeps the web views it hands out until they are released, keeps a store of values
// that its pages read, and passes the presentation requests of a page to the presenter
// registered for the web view that shows that page. Main thread only.
class WebSession {
public:
    virtual ~WebSession();

    // A web view for the request, kept by the session until released; none when the session
    // cannot serve web views now (it says why in its own log).
    virtual std::shared_ptr<SessionWebView> webView(const WebViewRequest& request) = 0;
    // The session forgets a web view it handed out.
    virtual void releaseWebView(const std::shared_ptr<SessionWebView>& webView) = 0;

    // The value pages read under the key; a later value replaces an earlier one.
    virtual void setSharedStoreValue(const std::string& key, std::string value) = 0;
    virtual std::optional<std::string> sharedStoreValue(const std::string& key) const = 0;

    // The presenter for the requests of the page in the web view of that identifier, until the
    // registration is cancelled. A later registration for the same identifier takes over;
    // cancelling the earlier one then leaves it in place.
    virtual platform::AnyCancellable registerNativeViewPresenter(
        const std::string& webViewIdentifier, NativeViewPresenter presenter)
        = 0;

    // The session of the application; null until the application installs one.
    static std::shared_ptr<WebSession> shared();
    static void setShared(std::shared_ptr<WebSession> session);
};

} // namespace vitrane::ui
