#include "viewengine/engine/SystemEvent.h"

#include <atomic>

namespace vitrane::ui {

std::string_view typeName(SystemEventType type)
{
    return type == SystemEventType::error ? "SystemError" : "SystemInfo";
}

LogType logType(SystemEventType type)
{
    return type == SystemEventType::error ? LogType::error : LogType::info;
}

SystemEvent::SystemEvent(SystemEventType type, std::string message)
    : eventType(type)
    , message(std::move(message))
{
}

std::map<std::string, std::string> SystemEvent::logDictionary() const
{
    return {{eventType == SystemEventType::error ? "Error" : "Info", message}};
}

SystemEventLogger::~SystemEventLogger() = default;

struct SystemEventManager::State {
    std::atomic<std::weak_ptr<SystemEventLogger>> logger;
};

namespace {

std::atomic<std::shared_ptr<SystemEventManager>>& sharedSlot()
{
    static std::atomic<std::shared_ptr<SystemEventManager>> slot{std::make_shared<SystemEventManager>()};
    return slot;
}

} // namespace

SystemEventManager::SystemEventManager()
    : state_(std::make_unique<State>())
{
}

SystemEventManager::~SystemEventManager() = default;

std::shared_ptr<SystemEventManager> SystemEventManager::shared()
{
    return sharedSlot().load(std::memory_order_acquire);
}

void SystemEventManager::setShared(std::shared_ptr<SystemEventManager> manager)
{
    if (!manager)
        return;
    sharedSlot().store(std::move(manager), std::memory_order_release);
}

std::shared_ptr<SystemEventLogger> SystemEventManager::logger() const
{
    return state_->logger.load(std::memory_order_acquire).lock();
}

void SystemEventManager::setLogger(const std::shared_ptr<SystemEventLogger>& logger)
{
    state_->logger.store(logger, std::memory_order_release);
}

void SystemEventManager::send(SystemEventType type, std::string message)
{
    SystemEvent event(type, std::move(message));
    // Senders always go through the shared instance; its logger is the one the host set.
    if (const auto logger = SystemEventManager::shared()->logger()) {
        logger->log(event);
        return;
    }
    Logger::log(logType(type), event.message, LogSite("send(type:message:)"));
}

} // namespace vitrane::ui
