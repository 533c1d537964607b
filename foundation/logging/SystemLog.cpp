#include "foundation/logging/SystemLog.h"

#include <chrono>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

#include "platform/support/NoDestructor.h"

namespace foundation::logging {

namespace {

int priority(SystemLog::Type type)
{
    switch (type) {
    case SystemLog::Type::info:
        return LOG_INFO;
    case SystemLog::Type::debug:
        return LOG_DEBUG;
    case SystemLog::Type::error:
        return LOG_ERR;
    case SystemLog::Type::fault:
        return LOG_CRIT;
    case SystemLog::Type::defaultType:
        break;
    }
    return LOG_NOTICE;
}

struct Installed {
    std::mutex mutex;
    std::shared_ptr<SystemLog> log;
};

Installed& installed()
{
    static platform::NoDestructor<Installed> state;
    return *state;
}

} // namespace

std::shared_ptr<const SystemLog::Handle> SystemLog::handle(std::string_view subsystem, std::string_view category)
{
    return std::make_shared<const Handle>(Handle{std::string(subsystem), std::string(category)});
}

std::shared_ptr<const SystemLog::Handle> SystemLog::defaultHandle()
{
    return std::make_shared<const Handle>();
}

std::shared_ptr<SystemLog> SystemLog::current()
{
    auto& state = installed();
    std::lock_guard lock(state.mutex);
    if (!state.log) {
        state.log = std::make_shared<SyslogSystemLog>();
    }
    return state.log;
}

std::shared_ptr<SystemLog> SystemLog::setCurrent(std::shared_ptr<SystemLog> log)
{
    auto& state = installed();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.log, std::move(log));
}

bool SyslogSystemLog::isEnabled(const Handle&, Type type)
{
    // setlogmask(0) reads the mask without changing it.
    return (::setlogmask(0) & LOG_MASK(priority(type))) != 0;
}

void SyslogSystemLog::write(const Handle& handle, Type type, std::string_view text)
{
    std::string line;
    if (!handle.subsystem.empty()) {
        line = "[" + handle.subsystem + (handle.category.empty() ? "" : ":" + handle.category) + "] ";
    }
    line += text;
    if (!socketMayBeThere()) {
        return;
    }
    ::syslog(priority(type), "%s", line.c_str());
}

bool SyslogSystemLog::socketMayBeThere()
{
    constexpr std::int64_t lookEvery = 5'000'000'000;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t due = lookAgainAt_.load(std::memory_order_relaxed);
    if (now >= due && lookAgainAt_.compare_exchange_strong(due, now + lookEvery, std::memory_order_relaxed)) {
        socketThere_.store(::access(_PATH_LOG, F_OK) == 0, std::memory_order_relaxed);
    }
    return socketThere_.load(std::memory_order_relaxed);
}

} // namespace foundation::logging
