#pragma once

#include <string>

#include "foundation/locks/Lock.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"

namespace foundation {

// Reads and writes run on the caller's thread between a semaphore's wait and signal.
// Copies are the same lock. Not re-entrant.
class SemaphoreLock final : public SynchronousWriteLock {
public:
    SemaphoreLock()
        : semaphore_(1)
    {
    }
    void write(const std::function<void()>& block) const override;

protected:
    void performRead(const std::function<void()>& block) const override;

private:
    platform::DispatchSemaphore semaphore_;
};

// Reads and writes run as synchronous blocks of a serial queue. Copies are the
// same lock. Not re-entrant.
class SerialLock final : public SynchronousWriteLock {
public:
    explicit SerialLock(std::string label = "SerialLock");
    void write(const std::function<void()>& block) const override;

protected:
    void performRead(const std::function<void()>& block) const override;

private:
    platform::DispatchQueue queue_;
};

// Reads run in parallel on a concurrent queue; a write is a barrier submitted
// asynchronously, so a read made after write() returned sees it.
class ReadersWriterLock final : public AsynchronousWriteLock {
public:
    explicit ReadersWriterLock(std::string label = "ReadersWriterLock");
    void write(std::function<void()> block) const override;

protected:
    void performRead(const std::function<void()>& block) const override;

private:
    platform::DispatchQueue queue_;
};

} // namespace foundation
