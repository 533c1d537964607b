#include "platform/dispatch/DispatchIO.h"

#include <cerrno>
#include <deque>
#include <mutex>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"

namespace platform {
namespace detail {

// Operations of one channel run in order on a private serial queue; handlers
// are handed to the queue each operation names.
struct IOChannelImpl {
    IOChannelImpl(DispatchIO::StreamType t, int fd, DispatchQueue q, DispatchIO::CleanupHandler c)
        : type(t)
        , fileDescriptor(fd)
        , queue(std::move(q))
        , cleanup(std::move(c))
        , worker(DispatchQueue::serial("com.vastel.vitrane.dispatch-io"))
    {
    }

    const DispatchIO::StreamType type;
    const int fileDescriptor;
    DispatchQueue queue;
    DispatchIO::CleanupHandler cleanup;
    DispatchQueue worker;
    std::mutex mutex;
    bool closed = false;
    bool stopped = false;

    bool isStopped()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }
};

} // namespace detail

namespace {
constexpr std::size_t kChunk = 64 * 1024;

// Hands the calls of one operation to the handler's queue one after another,
// so even a concurrent queue sees them in order (the done call last).
class OrderedDelivery : public std::enable_shared_from_this<OrderedDelivery> {
public:
    explicit OrderedDelivery(DispatchQueue queue)
        : queue_(std::move(queue))
    {
    }

    void post(Block call)
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(call));
        if (!scheduled_) {
            scheduled_ = true;
            queue_.async([self = shared_from_this()] { self->drain(); });
        }
    }

private:
    void drain()
    {
        for (;;) {
            Block call;
            {
                std::lock_guard lock(mutex_);
                if (pending_.empty()) {
                    scheduled_ = false;
                    return;
                }
                call = std::move(pending_.front());
                pending_.pop_front();
            }
            call();
        }
    }

    DispatchQueue queue_;
    std::mutex mutex_;
    std::deque<Block> pending_;
    bool scheduled_ = false;
};
} // namespace

DispatchIO::DispatchIO(StreamType type, int fileDescriptor, const DispatchQueue& queue, CleanupHandler cleanup)
    : impl_(std::make_shared<detail::IOChannelImpl>(type, fileDescriptor, queue, std::move(cleanup)))
{
}

int DispatchIO::fileDescriptor() const
{
    return impl_->fileDescriptor;
}

void DispatchIO::read(std::int64_t offset, std::size_t length, const DispatchQueue& queue, IOHandler handler) const
{
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->closed) {
            queue.async([handler = std::move(handler)] { handler(true, DispatchData(), ECANCELED); });
            return;
        }
    }
    impl_->worker.async([impl = impl_, offset, length, delivery = std::make_shared<OrderedDelivery>(queue),
                            handler = std::move(handler)] {
        std::size_t done = 0;
        std::vector<std::uint8_t> buffer;
        while (done < length) {
            if (impl->isStopped()) {
                delivery->post([handler] { handler(true, DispatchData(), ECANCELED); });
                return;
            }
            buffer.resize(std::min(kChunk, length - done));
            ssize_t got = impl->type == StreamType::randomAccess
                ? ::pread(impl->fileDescriptor, buffer.data(), buffer.size(),
                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)))
                : ::read(impl->fileDescriptor, buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                int error = errno;
                delivery->post([handler, error] { handler(true, DispatchData(), error); });
                return;
            }
            if (got == 0) {
                break; // end of file
            }
            done += static_cast<std::size_t>(got);
            DispatchData chunk(std::span(buffer.data(), static_cast<std::size_t>(got)));
            bool last = done >= length;
            delivery->post([handler, chunk, last] { handler(last, chunk, 0); });
            if (last) {
                return;
            }
        }
        delivery->post([handler] { handler(true, DispatchData(), 0); });
    });
}

void DispatchIO::write(
    std::int64_t offset, const DispatchData& data, const DispatchQueue& queue, IOHandler handler) const
{
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->closed) {
            queue.async([handler = std::move(handler), data] { handler(true, data, ECANCELED); });
            return;
        }
    }
    impl_->worker.async([impl = impl_, offset, data, delivery = std::make_shared<OrderedDelivery>(queue),
                            handler = std::move(handler)] {
        auto bytes = data.bytes();
        std::size_t written = 0;
        while (written < bytes.size()) {
            if (impl->isStopped()) {
                auto rest = data.subdata({static_cast<std::int64_t>(written), static_cast<std::int64_t>(bytes.size())});
                delivery->post([handler, rest] { handler(true, rest, ECANCELED); });
                return;
            }
            std::size_t size = std::min(kChunk, bytes.size() - written);
            ssize_t put = impl->type == StreamType::randomAccess
                ? ::pwrite(impl->fileDescriptor, bytes.data() + written, size,
                    static_cast<off_t>(offset + static_cast<std::int64_t>(written)))
                : ::write(impl->fileDescriptor, bytes.data() + written, size);
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                int error = errno;
                auto rest = data.subdata({static_cast<std::int64_t>(written), static_cast<std::int64_t>(bytes.size())});
                delivery->post([handler, rest, error] { handler(true, rest, error); });
                return;
            }
            written += static_cast<std::size_t>(put);
            auto rest = data.subdata({static_cast<std::int64_t>(written), static_cast<std::int64_t>(bytes.size())});
            bool last = written >= bytes.size();
            delivery->post([handler, rest, last] { handler(last, rest, 0); });
        }
        if (bytes.empty()) {
            delivery->post([handler] { handler(true, DispatchData(), 0); });
        }
    });
}

void DispatchIO::close(bool stop) const
{
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->closed) {
            return;
        }
        impl_->closed = true;
        impl_->stopped = stop;
    }
    // Runs after every operation queued before the close.
    impl_->worker.async([impl = impl_] {
        if (impl->cleanup) {
            impl->queue.async([cleanup = impl->cleanup] { cleanup(0); });
        }
    });
}

} // namespace platform
