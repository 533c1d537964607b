#include "app/logging/QVUILogger.h"

#include <string>

#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::logging::Level;
using vitrane::ui::LogType;

namespace {

Level levelFor(LogType type)
{
    switch (type) {
    case LogType::verbose:
        return Level::verbose;
    case LogType::info:
        return Level::info;
    case LogType::warning:
        return Level::warning;
    case LogType::error:
        return Level::error;
    case LogType::debug:
    case LogType::event:
    case LogType::track:
    case LogType::systemEvent:
        break;
    }
    return Level::debug;
}

} // namespace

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
    root->log(levelFor(type), false, text, foundation::logging::CallSite(fileText, functionText, line));
}

} // namespace vitrane::app
