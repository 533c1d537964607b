#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/logging/Configuration.h"
#include "foundation/logging/LogError.h"
#include "foundation/logging/LogName.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/MutexPolicy.h"
#include "platform/dispatch/DispatchQueue.h"

namespace foundation::logging {

class LogManager;

// Receives the logging package's own failures (see Log::reportError). Held
// weakly by the manager.
class LogErrorHandler {
public:
    virtual ~LogErrorHandler() = default;
    virtual void didRegister() { }
    virtual void didUnregister() { }
    virtual void handle(const LogError& error, const std::filesystem::path& logFile) = 0;
};

// Told of registrations, replacements and removals, inside the manager's
// exclusive block that made the change: it must not change the same manager
// synchronously from there. Held weakly.
class LogManagerDelegate {
public:
    virtual ~LogManagerDelegate() = default;
    virtual void didRegister(LogManager& manager, const std::shared_ptr<Logger>& logger) = 0;
    virtual void didUpdate(LogManager& manager, const std::shared_ptr<Logger>& logger) = 0;
    virtual void didRemove(LogManager& manager, const std::shared_ptr<Logger>& logger) = 0;
};

// The registry of loggers by name. A new manager holds one logger, the root,
// at level trace with one console appender (no formatter, newline after each
// entry). Changes run as exclusive blocks on the manager's concurrent queue
// (labelled "com.vastel.ozt.tolvar.TolvarLogger.LogManager"); lookups read in
// parallel and never wait for each other.
class LogManager : public std::enable_shared_from_this<LogManager> {
public:
    struct Private;
    LogManager(const Private&, std::weak_ptr<LogManagerDelegate> delegate);

    static std::shared_ptr<LogManager> make(const std::shared_ptr<LogManagerDelegate>& delegate = nullptr);
    // The process-wide manager, made on first use; it is never destroyed.
    static const std::shared_ptr<LogManager>& shared();

    std::shared_ptr<LogManagerDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LogManagerDelegate>& delegate);

    // The logger registered under exactly this name, or null.
    std::shared_ptr<Logger> logger(const LogName& name) const;
    // Get-or-create: the logger already registered under the name (the
    // arguments are then ignored), else a new one.
    std::shared_ptr<Logger> registerLogger(
        const LogName& name, ConfigurationPtr configuration, MutexPolicy mutexPolicy = MutexPolicy::defaultPolicy());
    // Replace-or-register: always a new logger. Work already queued for a
    // replaced logger still runs with its old configuration.
    std::shared_ptr<Logger> updateLogger(
        const LogName& name, ConfigurationPtr configuration, MutexPolicy mutexPolicy = MutexPolicy::defaultPolicy());
    // Removes the logger shortly after the call returns; the root is never
    // removed but reset to a bare logger (trace, no appenders), at once.
    void removeLogger(const LogName& name);
    // The root logger, registering a bare one when none exists.
    std::shared_ptr<Logger> rootLogger();
    // Every registered name, sorted by text (the root first).
    std::vector<LogName> loggerNames() const;

    void registerErrorHandler(const std::shared_ptr<LogErrorHandler>& handler);
    void unregisterErrorHandler(const std::shared_ptr<LogErrorHandler>& handler);
    // Called by Log::reportError with each failure; handlers that are gone are
    // dropped with one warning on standard error.
    void notifyErrorHandlers(const LogError& error, const std::filesystem::path& logFile);

    // The hot path of every logging call: whether a logger is registered under
    // the name and would log the level. Answers from a per-thread cache that
    // any change of any manager invalidates; costs a few nanoseconds and never
    // allocates when the answer is cached.
    bool wouldLog(const LogName& name, Level level, bool forced) const;

private:
    std::shared_ptr<Logger> makeLogger(const LogName& name, ConfigurationPtr configuration, MutexPolicy mutexPolicy);
    // Stores the logger and returns the one it replaced (exclusive lock held
    // only for the store).
    std::shared_ptr<Logger> store(const LogName& name, std::shared_ptr<Logger> logger);
    // -1 when nothing is registered, else the logger's level.
    int registeredLevel(const LogName& name) const;
    // Refills a cache slot of wouldLog() from the table.
    int refreshLevel(void* slot, const LogName& name, std::uint64_t epoch) const;

    const std::uint64_t id_;
    platform::DispatchQueue queue_;

    mutable std::shared_mutex tableMutex_;
    std::unordered_map<LogName, std::shared_ptr<Logger>> loggers_;
    // In registration order, keyed by the handler's identity.
    std::vector<std::pair<const void*, std::weak_ptr<LogErrorHandler>>> errorHandlers_;

    mutable std::mutex delegateMutex_;
    std::weak_ptr<LogManagerDelegate> delegate_;
};

} // namespace foundation::logging
