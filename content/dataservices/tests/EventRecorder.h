#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "viewengine/engine/SystemEvent.h"

namespace dataservices_tests {

// Installs itself as the shared system-event manager's logger while alive and keeps the messages.
class EventRecorder final : public vitrane::ui::SystemEventLogger, public std::enable_shared_from_this<EventRecorder> {
public:
    static std::shared_ptr<EventRecorder> install()
    {
        auto recorder = std::make_shared<EventRecorder>();
        vitrane::ui::SystemEventManager::shared()->setLogger(recorder);
        return recorder;
    }

    void log(const vitrane::ui::SystemEvent& event) override
    {
        const std::lock_guard lock(mutex_);
        if (event.eventType == vitrane::ui::SystemEventType::error)
            messages_.push_back(event.message);
    }

    std::vector<std::string> messages() const
    {
        const std::lock_guard lock(mutex_);
        return messages_;
    }

    std::size_t count(const std::string& message) const
    {
        const std::lock_guard lock(mutex_);
        std::size_t found = 0;
        for (const auto& text : messages_)
            found += text == message ? 1 : 0;
        return found;
    }

    std::size_t countStartingWith(const std::string& prefix) const
    {
        const std::lock_guard lock(mutex_);
        std::size_t found = 0;
        for (const auto& text : messages_)
            found += text.starts_with(prefix) ? 1 : 0;
        return found;
    }

    void clear()
    {
        const std::lock_guard lock(mutex_);
        messages_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

} // namespace dataservices_tests
