#pragma once

#include <functional>
#include <memory>

#include "app/lifecycle/LifecyclePorts.h"

namespace vitrane::app {

class ConfigurationGetValueProtocol;

// The lifecycle's log timers over the process's log managers: each start hands them the
// configuration in force first, and the system-event log becomes the system-event sink's logger.
class AppLogTimers final : public LifecycleLogTimers {
public:
    using ConfigurationSource = std::function<std::shared_ptr<const ConfigurationGetValueProtocol>()>;
    // Null configurations leave the managers' defaults.
    explicit AppLogTimers(ConfigurationSource configuration);

    void startAnalyticsUploadTimer() override;
    void startHealthCheckTimer() override;
    void startSystemEventUploadTimer() override;
    void installSystemEventLogger() override;

private:
    ConfigurationSource configuration_;
};

} // namespace vitrane::app
