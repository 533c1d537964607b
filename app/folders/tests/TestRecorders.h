#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace appfolderstests {

// The system events sent while it lives.
using EventRecorder = testsupport::SystemEventRecorder;

// What is logged through the log front while it lives, every level.
class LogRecorder {
public:
    LogRecorder()
    {
        using namespace foundation::logging;
        manager_->updateLogger(LogName::root(), Configuration::make(Level::trace, {appender_}), MutexPolicy::none());
        Log::configure(manager_, LogName::root());
    }
    ~LogRecorder()
    {
        using namespace foundation::logging;
        Log::configure(LogManager::shared(), LogName::root());
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<std::pair<foundation::logging::Level, std::string>> entries() const
    {
        std::vector<std::pair<foundation::logging::Level, std::string>> found;
        for (const auto& entry : appender_->currentEntries())
            found.emplace_back(entry->context().level, entry->message());
        return found;
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : appender_->currentEntries())
            texts.push_back(entry->message());
        return texts;
    }

private:
    std::shared_ptr<foundation::logging::LogManager> manager_ = foundation::logging::LogManager::make();
    std::shared_ptr<foundation::logging::EntryListAppender> appender_
        = std::make_shared<foundation::logging::EntryListAppender>();
};

} // namespace appfolderstests
