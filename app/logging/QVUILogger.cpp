#include "app/logging/QVUILogger.h"

#include <string>

#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using vitrane::ui::LogType;

QVUILogger::QVUILogger(std::shared_ptr<foundation::logging::LogManager> logManager)
    : logManager_(logManager ? std::move(logManager) : foundation::logging::LogManager::shared())
{
}

void QVUILogger::log(
    LogType type, std::string_view message, std::string_view function, std::int64_t line, std::string_view file)
{
    std::string text = "QVUI: ";
    text += message;
    if (type == LogType::systemEvent) {
        vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, std::move(text));
        return;
    }
    const auto root = logManager_->logger(foundation::logging::LogName::root());
    if (!root)
        return;
    // The call site's texts only live for this call; the entry copies them.
    const std::string fileText(file);
    const std::string functionText(function);
    root->log(vitrane::ui::logLevel(type), false, text, foundation::logging::CallSite(fileText, functionText, line));
}

} // namespace vitrane::app
