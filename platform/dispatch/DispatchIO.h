#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/DispatchData.h"

namespace platform {

class DispatchQueue;
namespace detail {
struct IOChannelImpl;
}

// An I/O channel over a POSIX file descriptor. Reads and writes run off the
// caller's thread; their handlers run on the queue given with each operation.
class DispatchIO {
public:
    enum class StreamType { stream, randomAccess };

    // Handlers receive (done, data, errorNumber). A read delivers the bytes
    // read in each call; a write delivers the data still to be written.
    using IOHandler = std::function<void(bool done, const DispatchData& data, int error)>;
    using CleanupHandler = std::function<void(int error)>;

    // The channel does not own the descriptor: the cleanup handler runs (on the
    // queue) once the channel is closed and no operation is pending.
    DispatchIO(StreamType type, int fileDescriptor, const DispatchQueue& queue, CleanupHandler cleanup);

    // Reads [offset, offset + length) (stream channels ignore the offset and read
    // from the current position). Delivers chunks as they arrive and a final call
    // with done = true; end of file ends the read early.
    void read(std::int64_t offset, std::size_t length, const DispatchQueue& queue, IOHandler handler) const;
    void write(std::int64_t offset, const DispatchData& data, const DispatchQueue& queue, IOHandler handler) const;

    // Closes the channel: pending operations finish first unless stop is set.
    void close(bool stop = false) const;
    int fileDescriptor() const;

private:
    std::shared_ptr<detail::IOChannelImpl> impl_;
};

} // namespace platform
