#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "viewengine/engine/SystemEvent.h"

namespace testsupport {

// Keeps the system events sent from any thread while it is alive: it becomes the shared event
// manager's logger when made and puts the previous logger back when it goes. Made with a type, it
// keeps only events of that type.
class SystemEventRecorder {
public:
    explicit SystemEventRecorder(std::optional<vitrane::ui::SystemEventType> only = std::nullopt)
        : logger_(std::make_shared<Logger>(only))
        , previous_(vitrane::ui::SystemEventManager::shared()->logger())
    {
        vitrane::ui::SystemEventManager::shared()->setLogger(logger_);
    }
    ~SystemEventRecorder() { vitrane::ui::SystemEventManager::shared()->setLogger(previous_); }
    SystemEventRecorder(const SystemEventRecorder&) = delete;
    SystemEventRecorder& operator=(const SystemEventRecorder&) = delete;

    // Recorders for fixtures that hold one by pointer: of every event, or of error events alone.
    static std::shared_ptr<SystemEventRecorder> install() { return std::make_shared<SystemEventRecorder>(); }
    static std::shared_ptr<SystemEventRecorder> errors()
    {
        return std::make_shared<SystemEventRecorder>(vitrane::ui::SystemEventType::error);
    }

    std::vector<vitrane::ui::SystemEvent> events() const
    {
        const std::lock_guard lock(logger_->mutex);
        return logger_->events;
    }

    std::vector<std::string> messages() const
    {
        const std::lock_guard lock(logger_->mutex);
        std::vector<std::string> texts;
        for (const auto& event : logger_->events)
            texts.push_back(event.message);
        return texts;
    }

    std::size_t count(const std::string& message) const
    {
        const std::lock_guard lock(logger_->mutex);
        std::size_t found = 0;
        for (const auto& event : logger_->events)
            found += event.message == message ? 1 : 0;
        return found;
    }

    std::size_t count(vitrane::ui::SystemEventType type, const std::string& message) const
    {
        const std::lock_guard lock(logger_->mutex);
        std::size_t found = 0;
        for (const auto& event : logger_->events)
            found += event.eventType == type && event.message == message ? 1 : 0;
        return found;
    }

    std::size_t countStartingWith(const std::string& prefix) const
    {
        const std::lock_guard lock(logger_->mutex);
        std::size_t found = 0;
        for (const auto& event : logger_->events)
            found += event.message.starts_with(prefix) ? 1 : 0;
        return found;
    }

    void clear()
    {
        const std::lock_guard lock(logger_->mutex);
        logger_->events.clear();
    }

private:
    struct Logger final : vitrane::ui::SystemEventLogger {
        explicit Logger(std::optional<vitrane::ui::SystemEventType> only)
            : only(only)
        {
        }
        void log(const vitrane::ui::SystemEvent& event) override
        {
            if (only && event.eventType != *only)
                return;
            const std::lock_guard lock(mutex);
            events.push_back(event);
        }

        const std::optional<vitrane::ui::SystemEventType> only;
        mutable std::mutex mutex;
        std::vector<vitrane::ui::SystemEvent> events;
    };

    std::shared_ptr<Logger> logger_;
    std::shared_ptr<vitrane::ui::SystemEventLogger> previous_;
};

} // namespace testsupport
