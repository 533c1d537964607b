#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "viewengine/engine/Logger.h"

namespace testsupport {

// One message as the engine's log sink received it.
struct SinkEntry {
    vitrane::ui::LogType type;
    std::string message;
    std::string function;
    std::int64_t line = 0;
    std::string file;
};

// A log sink that keeps what it receives, from any thread.
class RecordingSink final : public vitrane::ui::Loggable {
public:
    void log(vitrane::ui::LogType type, std::string_view message, std::string_view function, std::int64_t line,
        std::string_view file) override
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({type, std::string(message), std::string(function), line, std::string(file)});
    }
    std::vector<SinkEntry> entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<SinkEntry> entries_;
};

// Installs a recording sink as the engine's log sink while alive; the previous sink comes back.
class LogSinkCapture {
public:
    LogSinkCapture() { vitrane::ui::Logger::setLoggable(sink_); }
    ~LogSinkCapture() { vitrane::ui::Logger::setLoggable(previous_); }
    LogSinkCapture(const LogSinkCapture&) = delete;
    LogSinkCapture& operator=(const LogSinkCapture&) = delete;

    std::vector<SinkEntry> entries() const { return sink_->entries(); }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (auto& entry : sink_->entries())
            texts.push_back(std::move(entry.message));
        return texts;
    }

private:
    std::shared_ptr<vitrane::ui::Loggable> previous_ = vitrane::ui::Logger::loggable();
    std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

} // namespace testsupport
