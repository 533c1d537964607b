#include "foundation/logging/LogManager.h"

#include <algorithm>

#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/Identifiers.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/support/NoDestructor.h"

namespace foundation::logging {

struct LogManager::Private { };

namespace {

// Bumped by every change of every manager's logger table; a cached answer of
// wouldLog() is valid while the epoch it was read at is current.
std::atomic<std::uint64_t> tableEpoch{1};
std::atomic<std::uint64_t> nextManagerId{1};

// A few answers per thread, so code that logs under several names in turn
// does not keep missing. Plain data: zero-initialised, no per-thread set-up
// (manager id 0 is never used, so an empty slot never matches).
struct LevelCacheSlot {
    std::uint64_t managerId;
    std::uint64_t epoch;
    const void* name;
    int level;
};
constexpr std::size_t levelCacheSize = 8;
thread_local LevelCacheSlot levelCache[levelCacheSize];

void bumpEpoch()
{
    tableEpoch.fetch_add(1, std::memory_order_release);
}

ConfigurationPtr initialRootConfiguration()
{
    return Configuration::make(
        Level::trace, {std::make_shared<ConsoleAppender>(nullptr, true)}, nullptr, true, Debugging::disabled());
}

} // namespace

LogManager::LogManager(const Private&, std::weak_ptr<LogManagerDelegate> delegate)
    : id_(nextManagerId.fetch_add(1))
    , queue_(platform::DispatchQueue::make(
          queueLabel("LogManager"), {platform::DispatchQueue::Kind::concurrent, platform::QoS::unspecified, false}))
    , delegate_(std::move(delegate))
{
}

std::shared_ptr<LogManager> LogManager::make(const std::shared_ptr<LogManagerDelegate>& delegate)
{
    auto manager = std::make_shared<LogManager>(Private{}, delegate);
    auto root = manager->makeLogger(LogName::root(), initialRootConfiguration(), MutexPolicy::defaultPolicy());
    manager->loggers_.emplace(LogName::root(), std::move(root));
    return manager;
}

const std::shared_ptr<LogManager>& LogManager::shared()
{
    static platform::NoDestructor<std::shared_ptr<LogManager>> manager(make());
    return *manager;
}

std::shared_ptr<LogManagerDelegate> LogManager::delegate() const
{
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void LogManager::setDelegate(const std::shared_ptr<LogManagerDelegate>& delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = delegate;
}

std::shared_ptr<Logger> LogManager::makeLogger(
    const LogName& name, ConfigurationPtr configuration, MutexPolicy mutexPolicy)
{
    return std::make_shared<Logger>(
        Logger::Private{}, name, weak_from_this(), std::move(configuration), std::move(mutexPolicy));
}

std::shared_ptr<Logger> LogManager::logger(const LogName& name) const
{
    std::shared_lock lock(tableMutex_);
    auto it = loggers_.find(name);
    return it == loggers_.end() ? nullptr : it->second;
}

int LogManager::registeredLevel(const LogName& name) const
{
    std::shared_lock lock(tableMutex_);
    auto it = loggers_.find(name);
    return it == loggers_.end() ? -1 : static_cast<int>(it->second->configuration().level());
}

bool LogManager::wouldLog(const LogName& name, Level level, bool forced) const
{
    const void* key = name.key();
    auto& slot = levelCache[((reinterpret_cast<std::uintptr_t>(key) >> 4) ^ id_) % levelCacheSize];
    // The epoch is read before the table: a change that lands in between
    // leaves a stale epoch in the slot, so the next call looks again.
    std::uint64_t epoch = tableEpoch.load(std::memory_order_acquire);
    int registered = slot.level;
    if (slot.managerId != id_ || slot.name != key || slot.epoch != epoch) [[unlikely]] {
        registered = refreshLevel(&slot, name, epoch);
    }
    return registered >= 0 && (forced || static_cast<int>(level) >= registered);
}

[[gnu::noinline]] int LogManager::refreshLevel(void* slot, const LogName& name, std::uint64_t epoch) const
{
    int level = registeredLevel(name);
    *static_cast<LevelCacheSlot*>(slot) = LevelCacheSlot{id_, epoch, name.key(), level};
    return level;
}

std::shared_ptr<Logger> LogManager::registerLogger(
    const LogName& name, ConfigurationPtr configuration, MutexPolicy mutexPolicy)
{
    if (auto existing = logger(name)) {
        return existing;
    }
    std::shared_ptr<Logger> result;
    queue_.barrierSync([&] {
        {
            std::unique_lock lock(tableMutex_);
            // Looked up again inside the exclusive block: two threads that
            // register one new name together get the same logger.
            if (auto it = loggers_.find(name); it != loggers_.end()) {
                result = it->second;
                return;
            }
            result = makeLogger(name, std::move(configuration), std::move(mutexPolicy));
            loggers_.emplace(name, result);
            bumpEpoch();
        }
        if (auto listener = delegate()) {
            listener->didRegister(*this, result);
        }
    });
    return result;
}

std::shared_ptr<Logger> LogManager::updateLogger(
    const LogName& name, ConfigurationPtr configuration, MutexPolicy mutexPolicy)
{
    std::shared_ptr<Logger> result;
    std::shared_ptr<Logger> replaced;
    queue_.barrierSync([&] {
        {
            std::unique_lock lock(tableMutex_);
            auto it = loggers_.find(name);
            if (it == loggers_.end()) {
                return;
            }
            result = makeLogger(name, configuration, mutexPolicy);
            replaced = std::exchange(it->second, result);
            bumpEpoch();
        }
        if (auto listener = delegate()) {
            listener->didUpdate(*this, result);
        }
    });
    if (!result) {
        return registerLogger(name, std::move(configuration), std::move(mutexPolicy));
    }
    return result;
}

void LogManager::removeLogger(const LogName& name)
{
    if (name.isRoot()) {
        updateLogger(name, Configuration::bare(), MutexPolicy::defaultPolicy());
        return;
    }
    queue_.barrierAsync([self = shared_from_this(), name] {
        std::shared_ptr<Logger> removed;
        {
            std::unique_lock lock(self->tableMutex_);
            auto it = self->loggers_.find(name);
            if (it == self->loggers_.end()) {
                return;
            }
            removed = std::move(it->second);
            self->loggers_.erase(it);
            bumpEpoch();
        }
        if (auto listener = self->delegate()) {
            listener->didRemove(*self, removed);
        }
    });
}

std::shared_ptr<Logger> LogManager::rootLogger()
{
    if (auto root = logger(LogName::root())) {
        return root;
    }
    return registerLogger(LogName::root(), Configuration::bare(), MutexPolicy::defaultPolicy());
}

std::vector<LogName> LogManager::loggerNames() const
{
    std::vector<LogName> names;
    {
        std::shared_lock lock(tableMutex_);
        names.reserve(loggers_.size());
        for (const auto& [name, logger] : loggers_) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(),
        [](const LogName& a, const LogName& b) { return a.description() < b.description(); });
    return names;
}

void LogManager::registerErrorHandler(const std::shared_ptr<LogErrorHandler>& handler)
{
    if (!handler) {
        return;
    }
    queue_.barrierSync([&] {
        {
            std::unique_lock lock(tableMutex_);
            const void* key = handler.get();
            auto it = std::find_if(errorHandlers_.begin(), errorHandlers_.end(),
                [&](const auto& wrapper) { return wrapper.first == key; });
            if (it != errorHandlers_.end()) {
                it->second = handler;
            } else {
                errorHandlers_.emplace_back(key, handler);
            }
        }
        handler->didRegister();
    });
}

void LogManager::unregisterErrorHandler(const std::shared_ptr<LogErrorHandler>& handler)
{
    if (!handler) {
        return;
    }
    queue_.barrierSync([&] {
        {
            std::unique_lock lock(tableMutex_);
            const void* key = handler.get();
            std::erase_if(errorHandlers_, [&](const auto& wrapper) { return wrapper.first == key; });
        }
        handler->didUnregister();
    });
}

void LogManager::notifyErrorHandlers(const LogError& error, const std::filesystem::path& logFile)
{
    std::vector<std::shared_ptr<LogErrorHandler>> live;
    std::vector<const void*> dead;
    {
        std::shared_lock lock(tableMutex_);
        for (const auto& [key, handler] : errorHandlers_) {
            if (auto strong = handler.lock()) {
                live.push_back(std::move(strong));
            } else {
                dead.push_back(key);
            }
        }
    }
    for (const void* key : dead) {
        queue_.barrierAsync([self = shared_from_this(), key] {
            bool removed = false;
            {
                std::unique_lock lock(self->tableMutex_);
                // Only a wrapper that is still there and still dead: a second
                // report racing this one must not warn twice.
                removed = std::erase_if(self->errorHandlers_, [&](const auto& wrapper) {
                    return wrapper.first == key && wrapper.second.expired();
                }) > 0;
            }
            if (removed) {
                SynchronizedTextOutputStream::standardError()->write(
                    "\u26A0\uFE0F Registered instance of `LogErrorHandler` is deallocated!");
            }
        });
    }
    for (const auto& handler : live) {
        handler->handle(error, logFile);
    }
}

} // namespace foundation::logging
