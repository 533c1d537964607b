#include "app/logging/AppLogTimers.h"

#include "app/configuration/BaseConfiguration.h"
#include "app/logging/QVALogManager.h"
#include "app/logging/SystemEventLogManager.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace {

// Asks the source's configuration anew at each read.
class SourcedConfiguration final : public ConfigurationGetValueProtocol {
public:
    explicit SourcedConfiguration(AppLogTimers::ConfigurationSource source)
        : source_(std::move(source))
    {
    }
    std::optional<PropertyListValue> getValue(std::string_view keyPath) const override
    {
        const auto configuration = source_ ? source_() : nullptr;
        return configuration ? configuration->getValue(keyPath) : std::nullopt;
    }

private:
    const AppLogTimers::ConfigurationSource source_;
};

} // namespace

AppLogTimers::AppLogTimers(ConfigurationSource configuration)
    : configuration_(std::make_shared<SourcedConfiguration>(std::move(configuration)))
{
}

void AppLogTimers::startAnalyticsUploadTimer()
{
    QVALogManager::shared()->setConfiguration(configuration_);
    QVALogManager::shared()->startAnalyticsUploadTimer();
}

void AppLogTimers::startHealthCheckTimer()
{
    QVALogManager::shared()->setConfiguration(configuration_);
    QVALogManager::shared()->startHealthCheckTimer();
}

void AppLogTimers::startSystemEventUploadTimer()
{
    SystemEventLogManager::shared()->setConfiguration(configuration_);
    SystemEventLogManager::shared()->startSystemEventUploadTimer();
}

void AppLogTimers::installSystemEventLogger()
{
    vitrane::ui::SystemEventManager::shared()->setLogger(SystemEventLogManager::shared());
}

} // namespace vitrane::app
