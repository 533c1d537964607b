#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/View.h"
#include "webbridge/coordinator/UIWebView.h"
#include "webbridge/messages/ErrorObject.h"
#include "webbridge/views/WebViewAction.h"

namespace vitrane::webbridge {

class ContentCoordinator;
class Session;
class WKWebView;

// A web view's base folder, pending order and last error. Every error set reaches the session's
// error delegate. Main thread.
class SKWebViewModel final : public platform::ObservableObject {
public:
    // Reads the configuration of `session` and tells its error delegate (the shared session's
    // when none is given).
    explicit SKWebViewModel(Session* session = nullptr);

    platform::Published<std::optional<std::filesystem::path>> baseURL{this};
    platform::Published<WebViewAction> action{this, WebViewAction::load()};

    const std::optional<ErrorObject>& error() const { return error_.get(); }
    void setError(std::optional<ErrorObject> error);

    // The base folder: the session's resource folder and `rootDirectory` beneath it, decoded and
    // resolved (WebContentFolder); without a configuration, for a resource folder that forms no
    // address, or for a root directory that leaves the package folder or names no folder in it,
    // the error instead.
    void configureBaseURL(const std::string& rootDirectory);

private:
    Session& session_;
    platform::Published<std::optional<ErrorObject>> error_{this};
};

// A page of web content the session hands out: the session's preloaded web view for its
// identifier, or one built at first display, steered by the model's one pending order and told
// of the application's activity. Main thread.
class SKWebView final : public std::enable_shared_from_this<SKWebView> {
public:
    struct Arguments {
        std::optional<foundation::UUID> identifier;
        std::string webViewIdentifier;
        Session* session = nullptr;
        std::string rootDirectory;
        std::optional<std::string> route;
        std::optional<std::string> preferredIndexFileDirectory;
        bool isInspectable = false;
        bool showsScrollIndicators = true;
    };
    static std::shared_ptr<SKWebView> make(Arguments arguments);
    ~SKWebView();
    SKWebView(const SKWebView&) = delete;
    SKWebView& operator=(const SKWebView&) = delete;

    const std::shared_ptr<SKWebViewModel>& viewModel() const { return viewModel_; }
    const std::optional<foundation::UUID>& identifier() const { return arguments_.identifier; }
    const std::string& webViewIdentifier() const { return arguments_.webViewIdentifier; }
    const std::string& rootDirectory() const { return arguments_.rootDirectory; }
    const std::optional<std::string>& route() const { return arguments_.route; }
    bool isInspectable() const { return arguments_.isInspectable; }
    bool showsScrollIndicators() const { return arguments_.showsScrollIndicators; }
    const std::shared_ptr<WKWebView>& wkWebView() const { return wkWebView_; }
    const std::shared_ptr<ContentCoordinator>& contentCoordinator() const { return contentCoordinator_; }

    // Orders for the next update.
    void sendMessage(SerializedData message);
    void load(const std::string& rootDirectory);
    void reload();

    // What shows the page: the web view once there is a base folder, nothing before.
    platform::ui::View view();

    // The page's index file below the base folder, relative to it.
    std::optional<std::filesystem::path> retrieveIndexFileURL() const;

    // Carries out the pending order now (what the next update does).
    void update();
    // The page's view, its web view built first when it has none (what a display does).
    platform::ui::View platformView();

private:
    explicit SKWebView(Arguments arguments);
    void makePlatformView();
    void scheduleUpdate();
    void observeLifecycle();
    // Hands the message to the page through the coordinator.
    void deliver(const SerializedData& message);

    Arguments arguments_;
    std::shared_ptr<SKWebViewModel> viewModel_;
    std::shared_ptr<WKWebView> wkWebView_;
    std::shared_ptr<ContentCoordinator> contentCoordinator_;
    std::shared_ptr<UIWebView> uiWebView_;
    std::vector<platform::AnyCancellable> observations_;
    // Messages for the next update, in order (behind a pending load, they follow it).
    std::vector<SerializedData> pendingMessages_;
    // Whether wkWebView_ is the one the session gave, not one built at display.
    bool webViewFromSession_ = false;
    bool updateScheduled_ = false;
};

// The coordinator's view of an SKWebView: its identifier and writers into its model.
class WebView final : public UIWebView {
public:
    WebView(std::string webViewIdentifier, std::weak_ptr<SKWebViewModel> viewModel);
    std::string webViewIdentifier() const override { return webViewIdentifier_; }
    void setActionNone() override;
    void setError(const ErrorObject& error) override;

private:
    std::string webViewIdentifier_;
    std::weak_ptr<SKWebViewModel> viewModel_;
};

} // namespace vitrane::webbridge
