#include "foundation/network/OSLogger.h"

#include <memory>
#include <mutex>

#include <syslog.h>

#include "foundation/utilities/Timestamp.h"

namespace foundation::network {

namespace {

void writeToSyslog(const OSLogger::SystemLogLine& line)
{
    syslog(LOG_USER | LOG_ERR, "%s[%s] %s", line.subsystem.c_str(), line.category.c_str(), line.text.c_str());
}

std::mutex& writerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const OSLogger::Writer>& currentWriter()
{
    static std::shared_ptr<const OSLogger::Writer> writer;
    return writer;
}

} // namespace

void OSLogger::log(const LogEntry& entry)
{
    if (entry.level != LogLevel::error)
        return;
    std::string text = "[";
    text += Timestamp().description();
    text += "] ";
    text += entry.message;
    text += " \n";
    SystemLogLine line{subsystem, entry.category, std::move(text)};
    std::shared_ptr<const Writer> writer;
    {
        std::lock_guard lock(writerMutex());
        writer = currentWriter();
    }
    if (writer)
        (*writer)(line);
    else
        writeToSyslog(line);
}

OSLogger::Writer OSLogger::setWriter(Writer writer)
{
    auto replacement = writer ? std::make_shared<const Writer>(std::move(writer)) : nullptr;
    std::lock_guard lock(writerMutex());
    auto previous = std::exchange(currentWriter(), std::move(replacement));
    return previous ? *previous : Writer();
}

} // namespace foundation::network
