#pragma once

#include <any>
#include <filesystem>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/messages/WeakSlot.h"
#include "webbridge/session/SKConfiguration.h"

namespace vitrane::webbridge {

class ContentCoordinator;
class SKErrorDelegate;
class SKLoggingDelegate;
class SKSessionMessageDelegate;
class SKWebView;
class WKWebView;

// Shows (true) or dismisses (false) the native page of that name.
using PresentNativeView = std::function<void(const std::string& pageName, bool present)>;

// A web view built ahead of time, with the coordinator that serves it.
struct PreloadedWebView {
    std::shared_ptr<WKWebView> webView;
    std::shared_ptr<ContentCoordinator> coordinator;
};

// The web session as the rest of the program uses it.
class SKSession {
public:
    virtual ~SKSession();

    // The delegates are held weakly: a delegate released by its owner reads as absent at once.
    virtual std::shared_ptr<SKSessionMessageDelegate> messageDelegate() const = 0;
    virtual void setMessageDelegate(const std::shared_ptr<SKSessionMessageDelegate>& delegate) = 0;
    virtual std::shared_ptr<SKErrorDelegate> errorDelegate() const = 0;
    virtual void setErrorDelegate(const std::shared_ptr<SKErrorDelegate>& delegate) = 0;
    virtual std::shared_ptr<SKLoggingDelegate> logDelegate() const = 0;
    virtual void setLogDelegate(const std::shared_ptr<SKLoggingDelegate>& delegate) = 0;

    virtual SKSessionStatus sessionStatus() const = 0;

    virtual PresentNativeView presentNativeView() const = 0;
    virtual void setPresentNativeView(PresentNativeView presenter) = 0;

    // Values of any type the view engine leaves for the application; a later value replaces an
    // earlier one.
    virtual void setSharedValue(std::any value, const std::string& key) = 0;
    // Empty when nothing is stored under the key.
    virtual std::any sharedValue(const std::string& key) const = 0;

    // A web view of the documents folder ("/Documents") under a fresh identifier: no route, none
    // built ahead of time, not inspectable, with scroll indicators. None while inactive.
    virtual std::shared_ptr<SKWebView> defaultWebView() = 0;
    // A web view for a page of the content; none while the session is inactive.
    virtual std::shared_ptr<SKWebView> webView(const std::string& directory, const std::optional<std::string>& route,
        const std::optional<foundation::UUID>& preloadIdentifier, const std::string& webViewIdentifier,
        bool isInspectable, bool showsScrollIndicators)
        = 0;
    // The web view built ahead of time for the identifier, made and loading when there is none yet.
    virtual std::shared_ptr<WKWebView> createWKWebView(const foundation::UUID& identifier,
        const std::string& rootDirectory, const std::string& route, bool isInspectable, bool showsScrollIndicators)
        = 0;
    virtual void removePreloadedWebView(const foundation::UUID& identifier) = 0;
    // Orders the message for the handed-out web views the option names.
    virtual void sendMessage(const SerializedData& message, const SessionMessageOption& option) = 0;

    virtual void startAndConfigureSession(const SKConfiguration& configuration) = 0;
    virtual void stopSession() = 0;
};

// The one web session of the process (tests make their own). The application uses it from the
// main thread; the commands' workers move its status and read its delegates, and any thread logs
// through its logging delegate, so the status is atomic and every field sits behind a lock.
class Session final : public SKSession {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& shared();

    std::shared_ptr<SKSessionMessageDelegate> messageDelegate() const override;
    void setMessageDelegate(const std::shared_ptr<SKSessionMessageDelegate>& delegate) override;
    std::shared_ptr<SKErrorDelegate> errorDelegate() const override;
    void setErrorDelegate(const std::shared_ptr<SKErrorDelegate>& delegate) override;
    // The bridge's one logging slot (Logger::delegateSlot()), whichever session sets it.
    std::shared_ptr<SKLoggingDelegate> logDelegate() const override;
    void setLogDelegate(const std::shared_ptr<SKLoggingDelegate>& delegate) override;

    SKSessionStatus sessionStatus() const override;
    // The bridge-ready command moves the status between initialized and active.
    void setSessionStatus(SKSessionStatus status);

    PresentNativeView presentNativeView() const override;
    void setPresentNativeView(PresentNativeView presenter) override;

    void setSharedValue(std::any value, const std::string& key) override;
    std::any sharedValue(const std::string& key) const override;

    // Present exactly from start to stop.
    std::optional<SKConfiguration> configuration() const;

    // The registry of web views built ahead of time.
    void registerPreloadedWebView(const foundation::UUID& identifier, PreloadedWebView preloaded);
    std::optional<PreloadedWebView> preloadedWebView(const foundation::UUID& identifier) const;
    std::size_t preloadedWebViewCount() const;
    void removePreloadedWebView(const foundation::UUID& identifier) override;

    // The web views handed out, in order, each kept until released.
    void addHandedOutWebView(std::shared_ptr<SKWebView> webView);
    std::vector<std::shared_ptr<SKWebView>> webViews() const;
    void releaseWebView(const SKWebView* webView);

    // Web views (main thread). A web view built for an identifier is registered under it and
    // starts loading its page; a second call for the identifier gives the same one. None without
    // a display, or without a base folder (no configuration, or a root directory that forms no
    // address): that web view would have neither handlers nor page.
    std::shared_ptr<WKWebView> createWKWebView(const foundation::UUID& identifier, const std::string& rootDirectory,
        const std::string& route, bool isInspectable, bool showsScrollIndicators) override;
    std::shared_ptr<WKWebView> wkWebView(const foundation::UUID& identifier) const;
    std::shared_ptr<ContentCoordinator> contentCoordinator(const foundation::UUID& identifier) const;
    // "index.html" below the folder, relative to it: the preferred directory's first, else the
    // whole folder's first.
    std::optional<std::filesystem::path> retrieveIndexFileURL(const std::filesystem::path& baseURL) const;
    void preload(WKWebView& webView, const std::filesystem::path& baseURL, const std::string& route) const;
    std::shared_ptr<SKWebView> defaultWebView() override;
    // A web view for a page of the content; none while the session is inactive.
    std::shared_ptr<SKWebView> webView(const std::string& directory, const std::optional<std::string>& route,
        const std::optional<foundation::UUID>& preloadIdentifier, const std::string& webViewIdentifier,
        bool isInspectable, bool showsScrollIndicators) override;
    // Orders the message for the handed-out web views the option names.
    void sendMessage(const SerializedData& message, const SessionMessageOption& option) override;

    // Empties the registry, takes the configuration and makes the session initialized.
    void startAndConfigureSession(const SKConfiguration& configuration) override;
    // Empties the registry, clears the configuration and the three delegates and makes the
    // session inactive; the handed-out web views, the store and the presenter stay.
    void stopSession() override;

private:
    std::atomic<SKSessionStatus> status_ = SKSessionStatus::inactive;
    WeakSlot<SKSessionMessageDelegate> messageDelegate_;
    WeakSlot<SKErrorDelegate> errorDelegate_;

    mutable std::mutex mutex_;
    PresentNativeView presentNativeView_;
    std::optional<SKConfiguration> configuration_;
    std::map<std::string, std::any> sharedStore_;
    std::map<foundation::UUID, PreloadedWebView> preloadedMap_;
    std::vector<std::shared_ptr<SKWebView>> webViews_;
};

} // namespace vitrane::webbridge
