#include "app/logging/AppLogTimers.h"

#include "app/configuration/BaseConfiguration.h"
#include "app/logging/QVALogManager.h"
#include "app/logging/SystemEventLogManager.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

AppLogTimers::AppLogTimers(ConfigurationSource configuration)
    : configuration_(std::move(configuration))
{
}

void AppLogTimers::startAnalyticsUploadTimer()
{
    if (auto configuration = configuration_ ? configuration_() : nullptr)
        QVALogManager::shared()->setConfiguration(std::move(configuration));
    QVALogManager::shared()->startAnalyticsUploadTimer();
}

void AppLogTimers::startHealthCheckTimer()
{
    if (auto configuration = configuration_ ? configuration_() : nullptr)
        QVALogManager::shared()->setConfiguration(std::move(configuration));
    QVALogManager::shared()->startHealthCheckTimer();
}

void AppLogTimers::startSystemEventUploadTimer()
{
    if (auto configuration = configuration_ ? configuration_() : nullptr)
        SystemEventLogManager::shared()->setConfiguration(std::move(configuration));
    SystemEventLogManager::shared()->startSystemEventUploadTimer();
}

void AppLogTimers::installSystemEventLogger()
{
    vitrane::ui::SystemEventManager::shared()->setLogger(SystemEventLogManager::shared());
}

} // namespace vitrane::app
