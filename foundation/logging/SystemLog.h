#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace foundation::logging {

// The system's log, as the system-log appender needs it: a handle for a
// subsystem and category, a test whether a handle records a type, and the
// write of a text that the system never redacts. The process-wide instance
// writes through syslog(3); tests install a recording one.
class SystemLog {
public:
    enum class Type { defaultType, info, debug, error, fault };

    struct Handle {
        // Empty for the default handle.
        std::string subsystem;
        std::string category;
    };

    virtual ~SystemLog() = default;

    virtual std::shared_ptr<const Handle> handle(std::string_view subsystem, std::string_view category);
    virtual std::shared_ptr<const Handle> defaultHandle();
    virtual bool isEnabled(const Handle& handle, Type type) = 0;
    virtual void write(const Handle& handle, Type type, std::string_view text) = 0;

    // The instance in force: syslog(3) unless replaced.
    static std::shared_ptr<SystemLog> current();
    // Returns the instance it replaced; null restores the syslog one.
    static std::shared_ptr<SystemLog> setCurrent(std::shared_ptr<SystemLog> log);
};

// syslog(3): default is LOG_NOTICE, info LOG_INFO, debug LOG_DEBUG, error
// LOG_ERR and fault LOG_CRIT; a type is enabled when the process's log mask
// lets its priority through. A handle with a subsystem writes
// "[subsystem:category] text" ("[subsystem] text" without a category), since
// syslog has no columns for them.
//
// Without a system log socket (no journal or syslog daemon), syslog(3) drops
// each line after trying to connect once more; the socket is then looked for
// at most every few seconds, and lines in between are dropped at once.
class SyslogSystemLog final : public SystemLog {
public:
    bool isEnabled(const Handle& handle, Type type) override;
    void write(const Handle& handle, Type type, std::string_view text) override;

private:
    bool socketMayBeThere();

    // Steady-clock nanoseconds before which the socket is not looked for again.
    std::atomic<std::int64_t> lookAgainAt_{0};
    std::atomic<bool> socketThere_{true};
};

} // namespace foundation::logging
