#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"

namespace testsupport {

// Keeps what is logged through the log front while it lives, from any thread and at every level, in
// a log manager of its own; the shared manager takes the front back when it goes.
class LogRecorder {
public:
    LogRecorder()
    {
        using namespace foundation::logging;
        manager_->updateLogger(LogName::root(), Configuration::make(Level::trace, {appender_}),
            MutexPolicy::lock(std::make_shared<std::mutex>()));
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

    std::vector<std::string> messages(foundation::logging::Level level) const
    {
        std::vector<std::string> texts;
        for (const auto& entry : appender_->currentEntries()) {
            if (entry->context().level == level)
                texts.push_back(entry->message());
        }
        return texts;
    }

    bool contains(std::string_view start) const
    {
        for (const auto& entry : appender_->currentEntries()) {
            if (entry->message().starts_with(start))
                return true;
        }
        return false;
    }

private:
    std::shared_ptr<foundation::logging::LogManager> manager_ = foundation::logging::LogManager::make();
    std::shared_ptr<foundation::logging::EntryListAppender> appender_
        = std::make_shared<foundation::logging::EntryListAppender>();
};

} // namespace testsupport
