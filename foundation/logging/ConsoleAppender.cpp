#include "foundation/logging/ConsoleAppender.h"

#include <mutex>

#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/support/NoDestructor.h"

namespace foundation::logging {

namespace {

constexpr std::size_t retainedTextCapacity = 64 * 1024;

// The one writer that every console appender of the process shares. Console
// appenders of different loggers run under different mutex policies, so the
// record of the last entry has a lock of its own.
class ConsoleWriter {
public:
    static ConsoleWriter& shared()
    {
        static platform::NoDestructor<ConsoleWriter> writer;
        return *writer;
    }

    void write(const EntryPtr& entry, const EntryFormatterPtr& formatter, bool shouldAppendNewline)
    {
        auto stream = entry->context().level > Level::warning ? SynchronizedTextOutputStream::standardError()
                                                              : SynchronizedTextOutputStream::standardOutput();
        bool duplicate = false;
        EntryPtr previous;
        {
            std::lock_guard lock(mutex_);
            duplicate = lastEntry_ == entry;
            previous = std::exchange(lastEntry_, entry);
        }
        if (duplicate) {
            stream->write("[DUPLICATE] ");
        }
        // Kept per thread (appenders under a lock policy run on the callers' threads): after
        // the first entries no entry allocates its text.
        thread_local std::string text;
        text.clear();
        if (formatter) {
            formatter->appendEntry(text, entry);
        } else {
            text += entry->message();
        }
        if (shouldAppendNewline) {
            text += '\n';
        }
        stream->write(text);
        if (text.capacity() > retainedTextCapacity) {
            std::string().swap(text); // one very long entry does not stay held
        }
    }

private:
    std::mutex mutex_;
    EntryPtr lastEntry_;
};

} // namespace

ConsoleAppender::ConsoleAppender(EntryFormatterPtr formatter, bool shouldAppendNewline)
    : formatter_(std::move(formatter))
    , shouldAppendNewline_(shouldAppendNewline)
{
}

AppenderDescription ConsoleAppender::appenderDescription()
{
    return AppenderDescription{shared_from_this(), AppenderDescription::AppenderType::console};
}

void ConsoleAppender::append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter)
{
    ConsoleWriter::shared().write(entry, formatter_ ? formatter_ : defaultFormatter, shouldAppendNewline_);
}

} // namespace foundation::logging
