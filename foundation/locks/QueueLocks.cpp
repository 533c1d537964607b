#include "foundation/locks/QueueLocks.h"

namespace foundation {

void SemaphoreLock::performRead(const std::function<void()>& block) const
{
    write(block);
}

void SemaphoreLock::write(const std::function<void()>& block) const
{
    semaphore_.wait();
    struct Signal {
        const platform::DispatchSemaphore& semaphore;
        ~Signal() { semaphore.signal(); }
    } signal{semaphore_};
    block();
}

SerialLock::SerialLock(std::string label)
    : queue_(platform::DispatchQueue::serial(std::move(label)))
{
}

void SerialLock::performRead(const std::function<void()>& block) const
{
    queue_.sync(block);
}

void SerialLock::write(const std::function<void()>& block) const
{
    queue_.sync(block);
}

ReadersWriterLock::ReadersWriterLock(std::string label)
    : queue_(platform::DispatchQueue::concurrent(std::move(label)))
{
}

void ReadersWriterLock::performRead(const std::function<void()>& block) const
{
    queue_.sync(block);
}

void ReadersWriterLock::write(std::function<void()> block) const
{
    queue_.barrierAsync(std::move(block));
}

} // namespace foundation
