#pragma once

#include <memory>
#include <variant>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

namespace foundation::logging {

// Where and under which exclusion a logger's appenders run.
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
    // "com.vastel.ozt.tolvar.TolvarLogger.logging".
    static const platform::DispatchQueue& loggingQueue();

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    // The mode of the queue policies; sync for lock and none, which block the caller.
    ExecutionMode mode() const;

    void execute(platform::Block block) const;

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
