#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/logging/Appender.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"

namespace testsupport {

// Collects the messages logged through Log while alive (written at once, on the logging thread).
// The engine's logging front reaches Log through its default sink, so its messages are here too
// (unless a test installed a sink of its own: LogSinkCapture.h).
class LogCapture {
public:
    LogCapture()
    {
        using namespace foundation::logging;
        manager_->updateLogger(LogName::root(), Configuration::make(Level::trace, {appender_}), MutexPolicy::none());
        Log::configure(manager_, LogName::root());
    }
    ~LogCapture()
    {
        using namespace foundation::logging;
        Log::configure(LogManager::shared(), LogName::root());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages() const { return appender_->messages(); }

private:
    class Recorder final : public foundation::logging::Appender {
    public:
        foundation::logging::AppenderDescription appenderDescription() override
        {
            return {shared_from_this(), foundation::logging::AppenderDescription::AppenderType::entryList};
        }
        foundation::logging::EntryFormatterPtr formatter() const override { return nullptr; }
        void append(const foundation::logging::EntryPtr& entry, const foundation::logging::EntryFormatterPtr&) override
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(entry->message());
        }
        std::vector<std::string> messages() const
        {
            std::lock_guard lock(mutex_);
            return messages_;
        }

    private:
        mutable std::mutex mutex_;
        std::vector<std::string> messages_;
    };

    std::shared_ptr<foundation::logging::LogManager> manager_ = foundation::logging::LogManager::make();
    std::shared_ptr<Recorder> appender_ = std::make_shared<Recorder>();
};

} // namespace testsupport
