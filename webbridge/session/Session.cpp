// The web bridge's session: the process's one SKSession, its status and the delegates pages report to.
#include "webbridge/session/Session.h"

#include <string>
#include <utility>

#include "webbridge/messages/Logger.h"
#include "webbridge/session/SKSessionMessageDelegate.h"

namespace vitrane::webbridge {

std::string_view toString(SKSessionStatus status)
{
    switch (status) {
    case SKSessionStatus::inactive:
        return "inactive";
    case SKSessionStatus::initialized:
        return "initialized";
    case SKSessionStatus::active:
        return "active";
    }
    return "inactive";
}

SKSession::~SKSession() = default;

Session& Session::shared()
{
    static Session session;
    return session;
}

std::shared_ptr<SKSessionMessageDelegate> Session::messageDelegate() const
{
    return messageDelegate_.get();
}

void Session::setMessageDelegate(const std::shared_ptr<SKSessionMessageDelegate>& delegate)
{
    messageDelegate_.set(delegate);
}

std::shared_ptr<SKErrorDelegate> Session::errorDelegate() const
{
    return errorDelegate_.get();
}

void Session::setErrorDelegate(const std::shared_ptr<SKErrorDelegate>& delegate)
{
    errorDelegate_.set(delegate);
}

std::shared_ptr<SKLoggingDelegate> Session::logDelegate() const
{
    return Logger::delegateSlot().get();
}

void Session::setLogDelegate(const std::shared_ptr<SKLoggingDelegate>& delegate)
{
    Logger::delegateSlot().set(delegate);
}

SKSessionStatus Session::sessionStatus() const
{
    return status_.load();
}

void Session::setSessionStatus(SKSessionStatus status)
{
    status_.store(status);
}

PresentNativeView Session::presentNativeView() const
{
    std::lock_guard lock(mutex_);
    return presentNativeView_;
}

void Session::setPresentNativeView(PresentNativeView presenter)
{
    std::lock_guard lock(mutex_);
    presentNativeView_ = std::move(presenter);
}

void Session::setSharedValue(std::any value, const std::string& key)
{
    std::lock_guard lock(mutex_);
    sharedStore_[key] = std::move(value);
}

std::any Session::sharedValue(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = sharedStore_.find(key);
    return found == sharedStore_.end() ? std::any() : found->second;
}

std::optional<SKConfiguration> Session::configuration() const
{
    std::lock_guard lock(mutex_);
    return configuration_;
}

void Session::registerPreloadedWebView(const foundation::UUID& identifier, PreloadedWebView preloaded)
{
    std::lock_guard lock(mutex_);
    preloadedMap_[identifier] = std::move(preloaded);
}

std::optional<PreloadedWebView> Session::preloadedWebView(const foundation::UUID& identifier) const
{
    std::lock_guard lock(mutex_);
    const auto found = preloadedMap_.find(identifier);
    if (found == preloadedMap_.end())
        return std::nullopt;
    return found->second;
}

std::size_t Session::preloadedWebViewCount() const
{
    std::lock_guard lock(mutex_);
    return preloadedMap_.size();
}

void Session::removePreloadedWebView(const foundation::UUID& identifier)
{
    // The web view and its coordinator are released after the lock, in case their teardown
    // calls back into the session.
    std::map<foundation::UUID, PreloadedWebView>::node_type removed;
    std::lock_guard lock(mutex_);
    removed = preloadedMap_.extract(identifier);
}

void Session::addHandedOutWebView(std::shared_ptr<SKWebView> webView)
{
    std::lock_guard lock(mutex_);
    webViews_.push_back(std::move(webView));
}

std::vector<std::shared_ptr<SKWebView>> Session::webViews() const
{
    std::lock_guard lock(mutex_);
    return webViews_;
}

void Session::releaseWebView(const SKWebView* webView)
{
    std::lock_guard lock(mutex_);
    std::erase_if(webViews_, [webView](const std::shared_ptr<SKWebView>& kept) { return kept.get() == webView; });
}

void Session::startAndConfigureSession(const SKConfiguration& configuration)
{
    std::map<foundation::UUID, PreloadedWebView> released;
    {
        std::lock_guard lock(mutex_);
        released.swap(preloadedMap_);
        configuration_ = configuration;
    }
    status_.store(SKSessionStatus::initialized);
    Logger::debug("Configured and initialized session status: " + std::string(toString(sessionStatus())) + ".");
}

void Session::stopSession()
{
    std::map<foundation::UUID, PreloadedWebView> released;
    {
        std::lock_guard lock(mutex_);
        released.swap(preloadedMap_);
        configuration_.reset();
    }
    setMessageDelegate(nullptr);
    setErrorDelegate(nullptr);
    setLogDelegate(nullptr);
    status_.store(SKSessionStatus::inactive);
    // The logging delegate is already gone, so this line reaches nobody.
    Logger::debug("Destroyed and inactivated session status: " + std::string(toString(sessionStatus())) + ".");
}

} // namespace vitrane::webbridge
