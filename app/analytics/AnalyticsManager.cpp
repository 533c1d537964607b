#include "app/analytics/AnalyticsManager.h"

#include "app/localization/LocalizationManager.h"
#include "app/logging/AppSystemEvent.h"
#include "app/logging/QVALogManager.h"
#include "app/logging/RecordFields.h"
#include "app/ports/LifecycleContext.h"
#include "app/ports/LifecyclePorts.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "content/mailbox/SimulatorBridge.h"
#include "content/package/Package.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/time/Clock.h"
#include "viewengine/analytics/ScovelUserEvent.h"

namespace vitrane::app {

namespace {

std::map<std::string, std::string> attributesOf(const std::vector<vitrane::ui::EventValue>& values)
{
    std::map<std::string, std::string> attributes;
    for (const auto& value : values)
        attributes[value.name] = value.value;
    return attributes;
}

} // namespace

const std::shared_ptr<AnalyticsManager>& AnalyticsManager::shared()
{
    static const auto instance = make({});
    return instance;
}

std::shared_ptr<AnalyticsManager> AnalyticsManager::make(Settings settings)
{
    if (!settings.systemInformation)
        settings.systemInformation = SystemInformation::shared();
    return std::make_shared<AnalyticsManager>(Private{}, std::move(settings));
}

AnalyticsManager::AnalyticsManager(Private, Settings settings)
    : settings_(std::move(settings))
{
}

std::shared_ptr<vitrane::core::Package> AnalyticsManager::package() const
{
    const std::lock_guard lock(packageMutex_);
    return package_.lock();
}

void AnalyticsManager::setPackage(const std::shared_ptr<vitrane::core::Package>& package)
{
    const std::lock_guard lock(packageMutex_);
    package_ = package;
}

std::string AnalyticsManager::storeNumber() const
{
    return recordStoreNumber(package(), *settings_.systemInformation);
}

void AnalyticsManager::logEvent(const std::string& type, const std::string& name, const Values& values)
{
    std::map<std::string, std::string> attributes;
    for (const auto& [key, value] : values)
        attributes[key] = value;
    write(type, name, std::move(attributes));
}

void AnalyticsManager::track(const vitrane::ui::Event& event)
{
    write(std::string(event.eventType()), std::string(event.eventName()), attributesOf(event.eventValues()));
}

vitrane::ui::ScovelUserEvent AnalyticsManager::record(
    const std::string& type, const std::string& name, std::map<std::string, std::string> attributes) const
{
    vitrane::ui::ScovelUserEvent record(type, name, std::move(attributes));
    const auto shown = package();
    const auto lifecycle = settings_.systemInformation->lifecycle();
    record.storeNumber = recordStoreNumber(shown, *settings_.systemInformation);
    if (shown) {
        record.locale = shown->currentLocale();
        record.packageId = shown->manifest.identifier.uuidString();
        record.packageName = shown->settings() ? shown->settings()->packageName() : std::string();
        record.packageVersion = std::to_string(shown->manifest.packageVersion);
    } else {
        record.locale = LocalizationManager::currentLocaleIdentifier();
        // Made as a shown package's is: GCC 12 takes the assignment of a one-character literal
        // for an overlapping copy (-Wrestrict) in optimised builds.
        record.packageVersion = std::to_string(0);
    }
    std::optional<std::string> pageName;
    if (lifecycle && lifecycle->contentController())
        pageName = lifecycle->contentController()->currentPageName();
    record.pageName = pageName.value_or("default");
    fillSessionAndDeviceFields(record, lifecycle);
    return record;
}

void AnalyticsManager::write(
    const std::string& type, const std::string& name, std::map<std::string, std::string> attributes)
{
    // Held strongly: a record sent from another thread is written even when the writer goes.
    if (platform::runOnMainLater([self = shared_from_this(), type, name, attributes]() mutable {
            self->write(type, name, std::move(attributes));
        }))
        return;
    const auto line = analyticsRecordLine(record(type, name, std::move(attributes)));
    if (!line)
        return;
    if (settings_.logManager)
        settings_.logManager->writeAnalytics(*line);
    else
        QVALogManager::logAnalytics(*line);
    const auto lifecycle = settings_.systemInformation->lifecycle();
    if (lifecycle && lifecycle->simulatorBridge())
        lifecycle->simulatorBridge()->send(
            vitrane::core::BridgeMessage(vitrane::core::BridgeMessageType::userEventLogged, *line));
}

} // namespace vitrane::app
