#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <source_location>
#include <string>

#include "foundation/core/AnyError.h"
#include "foundation/logging/CallSite.h"
#include "foundation/logging/Entry.h"
#include "foundation/logging/Level.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/LogName.h"

namespace foundation::logging {

// The front through which the whole program logs.
//
//   Log::info("Started");                                  // Log::logManager(), Log::name()
//   Log::debug([&] { return "Loaded " + describe(page); });  // built only when debug is on
//   Log::warning(LogName("content.package"), "No manifest");
//   Log::log(Level::error, manager, name, /*forced*/ true, message);
//
// A call looks up the logger registered under exactly the name (ancestors are
// not tried), applies the level test (fatal always passes, forced passes any
// level) and only then builds the message and the entry; the entry is written
// under the logger's mutex policy. Each call returns the entry, or null when
// nothing was logged. A call that logs nothing costs a few nanoseconds and
// allocates nothing.
class Log {
public:
    Log() = delete;

    // The manager and name used by calls that do not name them: at first
    // LogManager::shared() and the root.
    static std::shared_ptr<LogManager> logManager();
    static LogName name();
    static void setLogManager(std::shared_ptr<LogManager> manager);
    static void setName(LogName name);
    static void configure(std::shared_ptr<LogManager> manager, LogName name);

    template <LogMessage M>
    static EntryPtr log(Level level, LogManager& manager, const LogName& name, bool forced, M&& message,
        CallSite where = std::source_location::current())
    {
        if (!manager.wouldLog(name, level, forced)) {
            return nullptr;
        }
        return logPassed(level, manager, name, forced, where, MessageRef(message));
    }

#define VITRANE_LOG_LEVEL_CALLS(call, level)                                                                           \
    template <LogMessage M> static EntryPtr call(M&& message, CallSite where = std::source_location::current())        \
    {                                                                                                                  \
        const auto& target = currentTarget();                                                                          \
        return log(level, *target.manager, target.name, false, message, where);                                        \
    }                                                                                                                  \
    template <LogMessage M>                                                                                            \
    static EntryPtr call(const LogName& name, M&& message, CallSite where = std::source_location::current())           \
    {                                                                                                                  \
        return log(level, *currentTarget().manager, name, false, message, where);                                      \
    }                                                                                                                  \
    template <LogMessage M>                                                                                            \
    static EntryPtr call(LogManager& manager, const LogName& name, bool forced, M&& message,                           \
        CallSite where = std::source_location::current())                                                              \
    {                                                                                                                  \
        return log(level, manager, name, forced, message, where);                                                      \
    }

    VITRANE_LOG_LEVEL_CALLS(trace, Level::trace)
    VITRANE_LOG_LEVEL_CALLS(verbose, Level::verbose)
    VITRANE_LOG_LEVEL_CALLS(debug, Level::debug)
    VITRANE_LOG_LEVEL_CALLS(info, Level::info)
    VITRANE_LOG_LEVEL_CALLS(warning, Level::warning)
    VITRANE_LOG_LEVEL_CALLS(error, Level::error)
    VITRANE_LOG_LEVEL_CALLS(fatal, Level::fatal)
#undef VITRANE_LOG_LEVEL_CALLS

    // The logging package's own failure report; never goes through a logger.
    // Prints a banner on standard error, saves it as a new file in the
    // per-user error-log folder and hands the failure (as a LogError) and the
    // file to the manager's error handlers. Never fails: when the file cannot
    // be saved, that is printed on standard error and the handlers are not told.
    // The folder keeps at most maxErrorLogFiles reports of at most
    // maxErrorLogBytes together, the oldest removed first; the newest report
    // always stays.
    static void reportError(LogManager& manager, std::optional<AnyError> error, std::optional<std::string> message,
        CallSite where = std::source_location::current());
    static void reportError(std::optional<AnyError> error, std::optional<std::string> message,
        CallSite where = std::source_location::current());

    // True on a thread that is inside reportError. The standard streams do not
    // report their own failed writes then, so a broken standard error cannot
    // start reports without end.
    static bool isReportingError();

    // Bounds of the error-log folder: reports can come without end (every
    // outside file that fails to decode gives one).
    static constexpr std::size_t maxErrorLogFiles = 100;
    static constexpr std::uintmax_t maxErrorLogBytes = 1024 * 1024;

    // The banner text of one report, as printed and saved.
    static std::string errorReportText(std::chrono::system_clock::time_point date, const CallSite& where,
        const std::optional<AnyError>& error, const std::optional<std::string>& message);

private:
    struct Target {
        std::shared_ptr<LogManager> manager;
        LogName name;
    };
    struct TargetState;
    static TargetState& targetState();
    static const Target& currentTarget()
    {
        const Target* target = currentTarget_.load(std::memory_order_acquire);
        if (!target) [[unlikely]] {
            target = &initialTarget();
        }
        return *target;
    }
    static const Target& initialTarget();
    // Published once set, never freed (see TargetState).
    static inline std::atomic<const Target*> currentTarget_{nullptr};
    static EntryPtr logPassed(
        Level level, LogManager& manager, const LogName& name, bool forced, const CallSite& where, MessageRef message);
};

} // namespace foundation::logging
