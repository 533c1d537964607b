#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "foundation/logging/SystemLog.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace daemon_tests {

// A message bus of the test's own: the services' names are fixed, so suites running side by side
// must not meet each other's stand-ins.
using OwnBus = testsupport::PrivateBus;

// Keeps the system log's lines of one category while installed.
class RecordingSystemLog final : public foundation::logging::SystemLog {
public:
    struct Line {
        Type type;
        std::string text;
    };

    explicit RecordingSystemLog(std::string category)
        : category_(std::move(category))
    {
    }

    bool isEnabled(const Handle&, Type) override { return true; }
    void write(const Handle& handle, Type type, std::string_view text) override
    {
        if (handle.category != category_)
            return;
        std::lock_guard lock(mutex_);
        lines_.push_back({type, std::string(text)});
    }

    std::size_t count(const std::string& text) const
    {
        std::lock_guard lock(mutex_);
        std::size_t found = 0;
        for (const auto& line : lines_)
            found += line.text == text ? 1 : 0;
        return found;
    }
    std::size_t count(Type type, const std::string& text) const
    {
        std::lock_guard lock(mutex_);
        std::size_t found = 0;
        for (const auto& line : lines_)
            found += line.text == text && line.type == type ? 1 : 0;
        return found;
    }

private:
    const std::string category_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// Installs a recording log for the lifetime of the object.
class ScopedRecordingLog {
public:
    explicit ScopedRecordingLog(std::string category)
        : log_(std::make_shared<RecordingSystemLog>(std::move(category)))
        , previous_(foundation::logging::SystemLog::setCurrent(log_))
    {
    }
    ~ScopedRecordingLog() { foundation::logging::SystemLog::setCurrent(previous_); }
    RecordingSystemLog& operator*() const { return *log_; }
    RecordingSystemLog* operator->() const { return log_.get(); }

private:
    std::shared_ptr<RecordingSystemLog> log_;
    std::shared_ptr<foundation::logging::SystemLog> previous_;
};

using SystemEventRecorder = testsupport::SystemEventRecorder;

} // namespace daemon_tests
