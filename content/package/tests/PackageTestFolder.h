#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "viewengine/engine/SystemEvent.h"

namespace packagetests {

// A temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "package-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keeps the system events sent while alive.
class EventRecorder final : public vitrane::ui::SystemEventLogger {
public:
    void log(const vitrane::ui::SystemEvent& event) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<vitrane::ui::SystemEvent> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<vitrane::ui::SystemEvent> events_;
};

class RecordedEvents {
public:
    RecordedEvents() { vitrane::ui::SystemEventManager::shared()->setLogger(recorder_); }
    ~RecordedEvents() { vitrane::ui::SystemEventManager::shared()->setLogger(previous_); }
    RecordedEvents(const RecordedEvents&) = delete;
    RecordedEvents& operator=(const RecordedEvents&) = delete;
    std::vector<vitrane::ui::SystemEvent> events() const { return recorder_->events(); }

private:
    std::shared_ptr<vitrane::ui::SystemEventLogger> previous_ = vitrane::ui::SystemEventManager::shared()->logger();
    std::shared_ptr<EventRecorder> recorder_ = std::make_shared<EventRecorder>();
};

} // namespace packagetests
