#pragma once

#include <cstddef>
#include <memory>
#include <variant>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

namespace foundation::logging {

class Entry;
class Logger;

// Where and under which exclusion a logger's appenders run.
//
// The default policy hands entries to the one logging thread through a
// bounded queue of defaultQueueCapacity entries, which that thread empties in
// batches; entries and other work keep their order. When the queue is full a
// caller waits for room (nothing is lost, memory stays bounded); only a call
// made on the logging thread itself, which cannot wait for itself, drops its
// entry. Dropped entries are counted and reported once, when the queue has
// emptied.
class MutexPolicy {
public:
    enum class ExecutionMode { async, sync };
    enum class Kind { lock, dispatchQueue, operationQueue, none };

    // Runs the work on the calling thread between lock() and unlock() of any
    // object that has them (std::mutex, PThreadMutex, UnfairLock, ...).
    template <typename L> static MutexPolicy lock(std::shared_ptr<L> lockObject)
    {
        return MutexPolicy(LockCase{std::make_shared<LockAdapter<L>>(std::move(lockObject))});
    }
    static MutexPolicy dispatchQueue(platform::DispatchQueue queue, ExecutionMode mode);
    static MutexPolicy operationQueue(platform::OperationQueue queue, ExecutionMode mode);
    // Runs the work on the calling thread without any exclusion.
    static MutexPolicy none();

    // The shared serial logging queue, asynchronously: the policy of every
    // logger that does not ask for another.
    static const MutexPolicy& defaultPolicy();
    // The serial queue of the default policy, labelled
    // "com.vastel.ozt.tolvar.TolvarLogger.logging". A block synchronously
    // run on it runs after every entry queued before it.
    static const platform::DispatchQueue& loggingQueue();

    static constexpr std::size_t defaultQueueCapacity = 8192;
    // Entries dropped by the default policy since the process started.
    static std::size_t droppedEntryCount();

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    // The mode of the queue policies; sync for lock and none, which block the caller.
    ExecutionMode mode() const;

    void execute(platform::Block block) const;
    // Writes the entry through the logger under this policy (Logger::write).
    void write(std::shared_ptr<Logger> logger, std::shared_ptr<const Entry> entry) const;

private:
    struct Lockable {
        virtual ~Lockable() = default;
        virtual void lock() = 0;
        virtual void unlock() = 0;
    };
    template <typename L> struct LockAdapter final : Lockable {
        explicit LockAdapter(std::shared_ptr<L> object)
            : object(std::move(object))
        {
        }
        void lock() override { object->lock(); }
        void unlock() override { object->unlock(); }
        std::shared_ptr<L> object;
    };
    struct LockCase {
        std::shared_ptr<Lockable> lock;
    };
    struct DispatchQueueCase {
        platform::DispatchQueue queue;
        ExecutionMode mode;
        // Asynchronous work for the logging queue goes through its bounded queue.
        bool bounded = false;
    };
    struct OperationQueueCase {
        platform::OperationQueue queue;
        ExecutionMode mode;
    };
    struct NoneCase { };

    using Storage = std::variant<LockCase, DispatchQueueCase, OperationQueueCase, NoneCase>;
    explicit MutexPolicy(Storage storage)
        : storage_(std::move(storage))
    {
    }

    Storage storage_;
};

} // namespace foundation::logging
