#include "foundation/logging/SynchronizedTextOutputStream.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

#include "foundation/logging/Log.h"
#include "platform/support/NoDestructor.h"

namespace foundation::logging {

namespace {

struct SharedStreams {
    std::mutex mutex;
    std::shared_ptr<SynchronizedTextOutputStream> standardError;
    std::shared_ptr<SynchronizedTextOutputStream> standardOutput;
};

SharedStreams& sharedStreams()
{
    // Never destroyed: loggers may still write while static destructors run.
    static platform::NoDestructor<SharedStreams> streams;
    return *streams;
}

std::shared_ptr<SynchronizedTextOutputStream> get(
    std::shared_ptr<SynchronizedTextOutputStream> SharedStreams::*slot, int fileDescriptor)
{
    auto& streams = sharedStreams();
    std::lock_guard lock(streams.mutex);
    auto& stream = streams.*slot;
    if (!stream) {
        stream = std::make_shared<SynchronizedTextOutputStream>(fileDescriptor);
    }
    return stream;
}

std::shared_ptr<SynchronizedTextOutputStream> replace(
    std::shared_ptr<SynchronizedTextOutputStream> SharedStreams::*slot, int fileDescriptor,
    std::shared_ptr<SynchronizedTextOutputStream> stream)
{
    auto& streams = sharedStreams();
    std::lock_guard lock(streams.mutex);
    auto previous = std::exchange(streams.*slot, std::move(stream));
    if (!previous) {
        previous = std::make_shared<SynchronizedTextOutputStream>(fileDescriptor);
    }
    return previous;
}

// 0 on success, else the errno of the failed write.
int writeAll(int fileDescriptor, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = ::write(fileDescriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

SynchronizedTextOutputStream::SynchronizedTextOutputStream(int fileDescriptor)
    : fileDescriptor_(fileDescriptor)
{
}

void SynchronizedTextOutputStream::write(std::string_view text)
{
    if (text.empty()) {
        return;
    }
    int error = 0;
    {
        std::lock_guard lock(mutex_);
        error = writeAll(fileDescriptor_, text);
    }
    if (error != 0 && !Log::isReportingError()) {
        Log::reportError(*Log::logManager(), std::error_code(error, std::system_category()),
            "Unable to write data to SynchronizedTextOutputStream",
            CallSite("TolvarLogger/Utilities/SynchronizedTextOutputStream", "write(_:)", __LINE__));
    }
}

std::shared_ptr<SynchronizedTextOutputStream> SynchronizedTextOutputStream::standardError()
{
    return get(&SharedStreams::standardError, STDERR_FILENO);
}

std::shared_ptr<SynchronizedTextOutputStream> SynchronizedTextOutputStream::standardOutput()
{
    return get(&SharedStreams::standardOutput, STDOUT_FILENO);
}

std::shared_ptr<SynchronizedTextOutputStream> SynchronizedTextOutputStream::setStandardError(
    std::shared_ptr<SynchronizedTextOutputStream> stream)
{
    return replace(&SharedStreams::standardError, STDERR_FILENO, std::move(stream));
}

std::shared_ptr<SynchronizedTextOutputStream> SynchronizedTextOutputStream::setStandardOutput(
    std::shared_ptr<SynchronizedTextOutputStream> stream)
{
    return replace(&SharedStreams::standardOutput, STDOUT_FILENO, std::move(stream));
}

} // namespace foundation::logging
