#include "foundation/logging/OSLogAppender.h"

namespace foundation::logging {

OSLogAppender::OSLogAppender(
    EntryFormatterPtr formatter, std::optional<std::string> subsystem, std::optional<std::string> category)
    : formatter_(std::move(formatter))
    , subsystem_(std::move(subsystem))
    , category_(std::move(category))
{
}

AppenderDescription OSLogAppender::appenderDescription()
{
    return AppenderDescription{shared_from_this(), AppenderDescription::AppenderType::osLog};
}

SystemLog::Type OSLogAppender::systemLogType(const Context& context)
{
    if (context.forced) {
        return SystemLog::Type::defaultType;
    }
    switch (context.level) {
    case Level::trace:
    case Level::verbose:
    case Level::debug:
        return SystemLog::Type::debug;
    case Level::info:
        return SystemLog::Type::info;
    case Level::warning:
    case Level::error:
        return SystemLog::Type::error;
    case Level::fatal:
        break;
    }
    return SystemLog::Type::fault;
}

const SystemLog::Handle& OSLogAppender::log()
{
    std::call_once(once_, [this] {
        systemLog_ = SystemLog::current();
        handle_ = subsystem_ && !subsystem_->empty() ? systemLog_->handle(*subsystem_, category_.value_or(""))
                                                     : systemLog_->defaultHandle();
    });
    return *handle_;
}

void OSLogAppender::append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter)
{
    const auto& handle = log();
    auto type = systemLogType(entry->context());
    if (!systemLog_->isEnabled(handle, type)) {
        return;
    }
    const auto& formatter = formatter_ ? formatter_ : defaultFormatter;
    if (!formatter) {
        systemLog_->write(handle, type, entry->message());
        return;
    }
    // Kept per thread, like the console's: no allocation per entry once grown.
    thread_local std::string text;
    text.clear();
    formatter->appendEntry(text, entry);
    systemLog_->write(handle, type, text);
    if (text.capacity() > 64 * 1024) {
        std::string().swap(text);
    }
}

} // namespace foundation::logging
