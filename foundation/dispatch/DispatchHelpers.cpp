#include "foundation/dispatch/DispatchHelpers.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"

namespace foundation {

using platform::DispatchData;
using platform::DispatchIO;
using platform::DispatchQueue;

SuspendableQueue::SuspendableQueue(DispatchQueue queue)
    : queue_(std::move(queue))
{
}
void SuspendableQueue::resume()
{
    queue_.resume();
}
void SuspendableQueue::suspend()
{
    queue_.suspend();
}

std::string IOError::description() const
{
    return "I/O error " + std::to_string(errorCode) + ": " + std::strerror(errorCode);
}

void notify(const platform::DispatchGroup& group, const Executor& executor, platform::Block block)
{
    group.notify(DispatchQueue::global(), [executor, block = std::move(block)] { executor(block); });
}

void notifyOnMain(const platform::DispatchGroup& group, platform::Block block)
{
    notify(group, Dispatch::main, std::move(block));
}

DispatchIO standardInputChannel()
{
    return DispatchIO(DispatchIO::StreamType::stream, STDIN_FILENO, DispatchQueue::main(), [](int) {});
}

DispatchIO selfClosingChannel(DispatchIO::StreamType type, int fileDescriptor, const DispatchQueue& queue,
    std::function<void(std::optional<IOError>)> cleanup)
{
    return DispatchIO(type, fileDescriptor, queue, [fileDescriptor, cleanup = std::move(cleanup)](int error) {
        ::close(fileDescriptor);
        if (cleanup) {
            cleanup(error == 0 ? std::nullopt : std::optional(IOError{error}));
        }
    });
}

void read(const DispatchIO& channel, DispatchData::Range offsets, const DispatchQueue& queue, ReadHandler handler)
{
    std::int64_t length = 0;
    if (offsets.lower < 0 || offsets.upper < offsets.lower
        || __builtin_sub_overflow(offsets.upper, offsets.lower, &length)) {
        queue.async(
            [handler = std::move(handler)] { handler(Result<DispatchData, IOError>::failure(IOError{EINVAL}), true); });
        return;
    }
    channel.read(offsets.lower, static_cast<std::size_t>(length), queue,
        [handler = std::move(handler)](bool done, const DispatchData& data, int error) {
            if (error != 0) {
                handler(Result<DispatchData, IOError>::failure(IOError{error}), done);
            } else {
                handler(Result<DispatchData, IOError>::success(data), done);
            }
        });
}

void write(const DispatchIO& channel, std::int64_t offset, const DispatchData& data, const DispatchQueue& queue,
    WriteHandler handler)
{
    std::size_t total = data.byteCount();
    channel.write(offset, data, queue,
        [handler = std::move(handler), total](bool done, const DispatchData& remaining, int error) {
            if (error != 0) {
                handler(Result<std::size_t, IOError>::failure(IOError{error}), done);
            } else {
                handler(Result<std::size_t, IOError>::success(total - remaining.byteCount()), done);
            }
        });
}

} // namespace foundation
