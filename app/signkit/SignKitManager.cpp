#include "app/signkit/SignKitManager.h"

#include <utility>

#include "app/analytics/AnalyticsManager.h"
#include "app/lifecycle/Lifecycle.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "viewengine/web/WebEvents.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/session/Session.h"

namespace vitrane::app {

using foundation::logging::Level;
using foundation::logging::Log;
using webbridge::Logger;

namespace {

Level applicationLevel(Logger::Level level)
{
    switch (level) {
    case Logger::Level::trace:
        return Level::trace;
    case Logger::Level::debug:
        return Level::debug;
    case Logger::Level::info:
        return Level::info;
    case Logger::Level::warning:
        return Level::warning;
    case Logger::Level::error:
        return Level::error;
    case Logger::Level::fatal:
        return Level::fatal;
    }
    return Level::info;
}

std::string printed(const webbridge::ErrorObject& error)
{
    std::string text = error.domain + " (" + std::to_string(error.code) + "): " + error.localizedDescription;
    if (error.failureReason)
        text += " " + *error.failureReason;
    return text;
}

} // namespace

std::shared_ptr<SignKitManager> SignKitManager::make(Collaborators collaborators)
{
    std::shared_ptr<SignKitManager> manager(new SignKitManager(std::move(collaborators)));
    manager->subscribe();
    return manager;
}

std::shared_ptr<SignKitManager> SignKitManager::make()
{
    return make(Collaborators{});
}

SignKitManager::SignKitManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
    if (!collaborators_.session)
        collaborators_.session = &webbridge::Session::shared();
    if (!collaborators_.userDefaults)
        collaborators_.userDefaults = platform::UserDefaults::standard();
    if (!collaborators_.notificationCenter)
        collaborators_.notificationCenter = &platform::NotificationCenter::defaultCenter();
    if (!collaborators_.lastOpenedPackage)
        collaborators_.lastOpenedPackage = [] { return AnalyticsManager::shared()->package(); };
}

SignKitManager::~SignKitManager() = default;

void SignKitManager::subscribe()
{
    // Weak: the manager's owner decides its life; a post racing its end reaches nobody.
    const std::weak_ptr<SignKitManager> weak = weak_from_this();
    const auto forward = [weak](std::string event) {
        return [weak, event = std::move(event)](const platform::Notification&) {
            if (const auto manager = weak.lock())
                manager->sendLifecycleEvent(event);
        };
    };
    auto& center = *collaborators_.notificationCenter;
    cancellables_.push_back(center.observe(std::string(LifecycleNotificationName::screenSaverDidShow), {}, std::nullopt,
        forward("didPresentScreensaver")));
    cancellables_.push_back(center.observe(std::string(LifecycleNotificationName::screenSaverDidHide), {}, std::nullopt,
        forward("didDismissScreensaver")));
}

void SignKitManager::sendLifecycleEvent(const std::string& event) const
{
    const ui::LifecycleEvent message(ui::LifecycleEventModel{event, std::nullopt});
    if (const auto data = webbridge::serializedData(message))
        collaborators_.session->sendMessage(*data, webbridge::SessionMessageOption::allWebViews());
}

void SignKitManager::startSession(const std::string& packageAddress, const std::string& locale)
{
    collaborators_.userDefaults->removeObject(std::string(userSelectionLocaleWebViewRouteKey));
    webbridge::SKConfiguration configuration{
        .baseResourcePath = packageAddress,
        .preferredIndexFileDirectory = locale,
        .scriptName = std::string(scriptName),
        .scheme = std::string(scheme),
    };
    auto& session = *collaborators_.session;
    const auto self = shared_from_this();
    session.setErrorDelegate(self);
    session.setMessageDelegate(self);
    session.setLogDelegate(self);
    session.startAndConfigureSession(configuration);
}

void SignKitManager::stopAndCleanup()
{
    collaborators_.userDefaults->removeObject(std::string(userSelectionLocaleWebViewRouteKey));
    collaborators_.session->stopSession();
    Log::debug(std::string(logPrefix) + "Removed all preloaded web views.");
}

void SignKitManager::didReport(const webbridge::ErrorObject& error)
{
    Log::error(std::string(logPrefix) + printed(error));
}

Logger::Level SignKitManager::logLevel() const
{
    const bool profiles = collaborators_.hasInstalledProfiles && collaborators_.hasInstalledProfiles();
    return profiles ? Logger::Level::debug : Logger::Level::info;
}

void SignKitManager::log(
    Logger::Level level, std::string_view file, std::string_view function, std::uint32_t line, std::string_view message)
{
    const auto& target = Log::logManager();
    Log::log(applicationLevel(level), *target, Log::name(), false, std::string(logPrefix) + std::string(message),
        foundation::logging::CallSite(file, function, line));
}

} // namespace vitrane::app
