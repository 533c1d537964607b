#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "viewengine/web/WebSession.h"

namespace vitrane::webbridge {

class Session;
class SKWebView;

// The bridge's web session as the web-content views ask it: web views are the session's
// SKWebViews (handed out until released), the store is the session's shared store, and each web
// view identifier has one presenter, the latest registered. Main thread.
class BridgeWebSession final : public ui::WebSession {
public:
    explicit BridgeWebSession(Session& session);

    std::shared_ptr<ui::SessionWebView> webView(const ui::WebViewRequest& request) override;
    void releaseWebView(const std::shared_ptr<ui::SessionWebView>& webView) override;

    void setSharedStoreValue(const std::string& key, std::string value) override;
    std::optional<std::string> sharedStoreValue(const std::string& key) const override;

    platform::AnyCancellable registerNativeViewPresenter(
        const std::string& webViewIdentifier, ui::NativeViewPresenter presenter) override;
    // The presenter of that web view's page, if one is registered (a launch request names it).
    ui::NativeViewPresenter presenter(const std::string& webViewIdentifier) const;

    // The SKWebView behind a handed-out web view.
    static std::shared_ptr<SKWebView> skWebView(const ui::SessionWebView& webView);

private:
    struct Registration {
        std::uint64_t token = 0;
        ui::NativeViewPresenter presenter;
    };
    Session& session_;
    std::shared_ptr<std::map<std::string, Registration>> presenters_
        = std::make_shared<std::map<std::string, Registration>>();
    std::uint64_t nextToken_ = 1;
};

} // namespace vitrane::webbridge
