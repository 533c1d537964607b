#pragma once

#include <memory>

#include "viewengine/engine/Logger.h"

namespace foundation::logging {
class LogManager;
}

namespace vitrane::app {

// The view engine's log sink: its messages go, prefixed "QVUI: ", to the root logger of the
// application's log manager; system-event messages become error system events instead.
class QVUILogger final : public vitrane::ui::Loggable {
public:
    // The shared log manager unless another is given.
    explicit QVUILogger(std::shared_ptr<foundation::logging::LogManager> logManager = nullptr);

    void log(vitrane::ui::LogType type, std::string_view message, std::string_view function, std::int64_t line,
        std::string_view file) override;

private:
    std::shared_ptr<foundation::logging::LogManager> logManager_;
};

} // namespace vitrane::app
