#include "webbridge/views/BridgeWebSession.h"

#include <any>
#include <utility>

#include "webbridge/session/Session.h"
#include "webbridge/views/SKWebView.h"

namespace vitrane::webbridge {

namespace {

class HandedOutWebView final : public ui::SessionWebView {
public:
    explicit HandedOutWebView(std::shared_ptr<SKWebView> view)
        : view_(std::move(view))
    {
    }
    platform::ui::View view() override { return view_->view(); }
    void sendMessage(const std::string& json) override { view_->sendMessage(SerializedData(json.begin(), json.end())); }
    const std::shared_ptr<SKWebView>& skWebView() const { return view_; }

private:
    std::shared_ptr<SKWebView> view_;
};

} // namespace

BridgeWebSession::BridgeWebSession(Session& session)
    : session_(session)
{
}

std::shared_ptr<ui::SessionWebView> BridgeWebSession::webView(const ui::WebViewRequest& request)
{
    std::optional<foundation::UUID> preload;
    if (request.preloadIdentifier)
        preload = foundation::UUID::fromString(*request.preloadIdentifier);
    auto view = session_.webView(request.directory.generic_string(),
        request.route.empty() ? std::nullopt : std::optional<std::string>(request.route), preload,
        request.webViewIdentifier, request.isInspectable, request.showsScrollIndicators);
    if (!view)
        return nullptr;
    return std::make_shared<HandedOutWebView>(std::move(view));
}

void BridgeWebSession::releaseWebView(const std::shared_ptr<ui::SessionWebView>& webView)
{
    if (const auto* handed = dynamic_cast<const HandedOutWebView*>(webView.get()))
        session_.releaseWebView(handed->skWebView().get());
}

std::shared_ptr<SKWebView> BridgeWebSession::skWebView(const ui::SessionWebView& webView)
{
    const auto* handed = dynamic_cast<const HandedOutWebView*>(&webView);
    return handed ? handed->skWebView() : nullptr;
}

void BridgeWebSession::setSharedStoreValue(const std::string& key, std::string value)
{
    session_.setSharedValue(std::any(std::move(value)), key);
}

std::optional<std::string> BridgeWebSession::sharedStoreValue(const std::string& key) const
{
    const auto value = session_.sharedValue(key);
    if (const auto* text = std::any_cast<std::string>(&value))
        return *text;
    return std::nullopt;
}

platform::AnyCancellable BridgeWebSession::registerNativeViewPresenter(
    const std::string& webViewIdentifier, ui::NativeViewPresenter presenter)
{
    const auto token = nextToken_++;
    (*presenters_)[webViewIdentifier] = Registration{token, std::move(presenter)};
    const std::weak_ptr<std::map<std::string, Registration>> weakPresenters = presenters_;
    return platform::AnyCancellable([weakPresenters, webViewIdentifier, token] {
        const auto presenters = weakPresenters.lock();
        if (!presenters)
            return;
        // A later registration took over: cancelling this one leaves it.
        if (const auto found = presenters->find(webViewIdentifier);
            found != presenters->end() && found->second.token == token)
            presenters->erase(found);
    });
}

ui::NativeViewPresenter BridgeWebSession::presenter(const std::string& webViewIdentifier) const
{
    const auto found = presenters_->find(webViewIdentifier);
    return found == presenters_->end() ? ui::NativeViewPresenter() : found->second.presenter;
}

} // namespace vitrane::webbridge
