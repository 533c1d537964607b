#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viewengine/web/WebSession.h"

namespace webtests {

// A web session as the application's will be, with web views made by the test: it keeps the
// web views it hands out until they are released, a shared store, and one presenter per web view.
class TestSession final : public vitrane::ui::WebSession, public std::enable_shared_from_this<TestSession> {
public:
    using MakeWebView = std::function<std::shared_ptr<vitrane::ui::SessionWebView>(const vitrane::ui::WebViewRequest&)>;

    explicit TestSession(MakeWebView make)
        : make_(std::move(make))
    {
    }

    std::shared_ptr<vitrane::ui::SessionWebView> webView(const vitrane::ui::WebViewRequest& request) override
    {
        requests.push_back(request);
        auto made = serves ? make_(request) : nullptr;
        if (made)
            webViews.push_back(made);
        return made;
    }
    void releaseWebView(const std::shared_ptr<vitrane::ui::SessionWebView>& webView) override
    {
        std::erase(webViews, webView);
    }
    void setSharedStoreValue(const std::string& key, std::string value) override { store[key] = std::move(value); }
    std::optional<std::string> sharedStoreValue(const std::string& key) const override
    {
        auto found = store.find(key);
        return found == store.end() ? std::nullopt : std::optional(found->second);
    }
    platform::AnyCancellable registerNativeViewPresenter(
        const std::string& webViewIdentifier, vitrane::ui::NativeViewPresenter presenter) override
    {
        const std::uint64_t token = ++lastToken_;
        presenters_[webViewIdentifier] = {token, std::move(presenter)};
        return platform::AnyCancellable([weak = weak_from_this(), webViewIdentifier, token] {
            auto self = weak.lock();
            if (!self)
                return;
            auto found = self->presenters_.find(webViewIdentifier);
            if (found != self->presenters_.end() && found->second.first == token)
                self->presenters_.erase(found);
        });
    }

    // What the page in the named web view asks for; false when no presenter serves it.
    bool presentNativeView(const std::string& webViewIdentifier, const std::string& viewTag, bool isPresented)
    {
        auto found = presenters_.find(webViewIdentifier);
        if (found == presenters_.end())
            return false;
        found->second.second(viewTag, isPresented);
        return true;
    }

    bool serves = true;
    std::vector<vitrane::ui::WebViewRequest> requests;
    std::vector<std::shared_ptr<vitrane::ui::SessionWebView>> webViews;
    std::map<std::string, std::string> store;

private:
    MakeWebView make_;
    std::uint64_t lastToken_ = 0;
    std::map<std::string, std::pair<std::uint64_t, vitrane::ui::NativeViewPresenter>> presenters_;
};

// Installs a session while alive.
class InstalledSession {
public:
    explicit InstalledSession(std::shared_ptr<vitrane::ui::WebSession> session)
    {
        vitrane::ui::WebSession::setShared(std::move(session));
    }
    ~InstalledSession() { vitrane::ui::WebSession::setShared(nullptr); }
    InstalledSession(const InstalledSession&) = delete;
    InstalledSession& operator=(const InstalledSession&) = delete;
};

} // namespace webtests
