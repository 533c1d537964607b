// The logging package's logger: one named node of a log manager's tree, writing through its appenders.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "foundation/logging/CallSite.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/Entry.h"
#include "foundation/logging/LogName.h"
#include "foundation/logging/MutexPolicy.h"

namespace foundation::logging {

class LogManager;
class Logger;

// Told of every entry a logger has written through its appenders.
class LoggerDelegate {
public:
    virtual ~LoggerDelegate() = default;
    virtual void didProcess(Logger& logger, const EntryPtr& entry) = 0;
};

// One named node of a log manager's tree. An entry that passes the level test
// is written, under the mutex policy, first through the propagating ancestors'
// appenders (topmost first), then through this logger's own appenders, then
// into the debug list and to the delegate. Name, configuration and policy
// never change: the manager registers a new logger to change them.
class Logger : public std::enable_shared_from_this<Logger> {
public:
    // Only a LogManager makes loggers.
    class Private {
        friend class LogManager;
        Private() = default;
    };
    Logger(const Private&, LogName name, std::weak_ptr<LogManager> logManager, ConfigurationPtr configuration,
        MutexPolicy mutexPolicy);

    const LogName& name() const { return name_; }
    std::shared_ptr<LogManager> logManager() const { return logManager_.lock(); }
    const Configuration& configuration() const { return *configuration_; }
    const ConfigurationPtr& configurationPtr() const { return configuration_; }
    const MutexPolicy& mutexPolicy() const { return mutexPolicy_; }

    std::shared_ptr<LoggerDelegate> delegate() const;
    // Held weakly.
    void setDelegate(const std::shared_ptr<LoggerDelegate>& delegate);

    // Whether an entry at this level passes the level test.
    bool isEnabled(Level level, bool forced = false) const { return forced || level >= configuration_->level(); }

    // Logging calls: the entry that was logged, or null when the level test
    // failed (the message is then never built).
    template <LogMessage M>
    EntryPtr log(Level level, bool forced, M&& message, CallSite where = std::source_location::current())
    {
        if (!isEnabled(level, forced)) {
            return nullptr;
        }
        return logPassed(level, forced, where, MessageRef(message));
    }
    template <LogMessage M> EntryPtr log(Level level, M&& message, CallSite where = std::source_location::current())
    {
        return log(level, false, message, where);
    }
    template <LogMessage M> EntryPtr trace(M&& message, CallSite where = std::source_location::current())
    {
        return log(Level::trace, false, message, where);
    }
    template <LogMessage M> EntryPtr verbose(M&& message, CallSite where = std::source_location::current())
    {
        return log(Level::verbose, false, message, where);
    }
    template <LogMessage M> EntryPtr debug(M&& message, CallSite where = std::source_location::current())
    {
        return log(Level::debug, false, message, where);
    }
    template <LogMessage M> EntryPtr info(M&& message, CallSite where = std::source_location::current())
    {
        return log(Level::info, false, message, where);
    }
    template <LogMessage M> EntryPtr warning(M&& message, CallSite where = std::source_location::current())
    {
        return log(Level::warning, false, message, where);
    }
    template <LogMessage M> EntryPtr error(M&& message, CallSite where = std::source_location::current())
    {
        return log(Level::error, false, message, where);
    }
    template <LogMessage M> EntryPtr fatal(M&& message, CallSite where = std::source_location::current())
    {
        return log(Level::fatal, false, message, where);
    }

    // Builds the entry on the calling thread and hands it to the mutex policy;
    // the level test has already passed.
    EntryPtr logPassed(Level level, bool forced, const CallSite& where, MessageRef message);

    // Writes the entry with the default formatter found for it.
    void write(const EntryPtr& entry);
    // The writing steps: ancestors first (when propagating), own appenders,
    // debug list, delegate.
    void process(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter);

    // True while this thread runs a logger's writing steps (appenders,
    // formatters, delegate).
    static bool isWritingOnThisThread();

    // The configuration's default formatter, else the nearest ancestor's.
    EntryFormatterPtr defaultFormatter() const;
    // The nearest ancestor registered in the same manager.
    std::shared_ptr<Logger> parentLogger() const;

    // The last entries kept while debugging is enabled with a limit above 0,
    // oldest first; absent otherwise.
    std::optional<std::vector<EntryPtr>> debugEntryList() const;
    // Empties the list under the mutex policy, then queues the completion on
    // the main queue; with debugging disabled, calls it at once.
    void clearDebugEntryList(std::function<void()> completion = {});

private:
    void record(const EntryPtr& entry);

    const LogName name_;
    const std::weak_ptr<LogManager> logManager_;
    const ConfigurationPtr configuration_;
    const MutexPolicy mutexPolicy_;

    mutable std::mutex mutex_;
    std::optional<std::deque<EntryPtr>> debugEntryList_;
    std::weak_ptr<LoggerDelegate> delegate_;
    std::atomic<bool> hasDelegate_{false};
};

// Makes the context of an entry logged now on the calling thread.
Context makeContext(Level level, bool forced, const CallSite& where);

} // namespace foundation::logging
