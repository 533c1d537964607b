#pragma once

#include <functional>
#include <memory>

#include "app/ports/LifecyclePorts.h"

namespace vitrane::app {

class ConfigurationGetValueProtocol;

// The lifecycle's log timers over the process's log managers, which read their intervals from
// the configuration the source gives at each read (so the process-wide managers never keep the
// configuration alive past the program's teardown); the system-event log becomes the
// system-event sink's logger.
class AppLogTimers final : public LifecycleLogTimers {
public:
    using ConfigurationSource = std::function<std::shared_ptr<const ConfigurationGetValueProtocol>()>;
    // A null configuration leaves the managers' defaults.
    explicit AppLogTimers(ConfigurationSource configuration);

    void startAnalyticsUploadTimer() override;
    void startHealthCheckTimer() override;
    void startSystemEventUploadTimer() override;
    void installSystemEventLogger() override;

private:
    std::shared_ptr<const ConfigurationGetValueProtocol> configuration_;
};

} // namespace vitrane::app
