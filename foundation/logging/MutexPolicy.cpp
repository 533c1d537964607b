#include "foundation/logging/MutexPolicy.h"

#include <condition_variable>
#include <mutex>

#include "foundation/logging/Identifiers.h"
#include "platform/support/NoDestructor.h"

namespace foundation::logging {

MutexPolicy MutexPolicy::dispatchQueue(platform::DispatchQueue queue, ExecutionMode mode)
{
    return MutexPolicy(DispatchQueueCase{std::move(queue), mode});
}

MutexPolicy MutexPolicy::operationQueue(platform::OperationQueue queue, ExecutionMode mode)
{
    return MutexPolicy(OperationQueueCase{std::move(queue), mode});
}

MutexPolicy MutexPolicy::none()
{
    return MutexPolicy(NoneCase{});
}

const platform::DispatchQueue& MutexPolicy::loggingQueue()
{
    static platform::NoDestructor<platform::DispatchQueue> queue(platform::DispatchQueue::make(
        queueLabel("logging"), {platform::DispatchQueue::Kind::serial, platform::QoS::unspecified, false}));
    return *queue;
}

const MutexPolicy& MutexPolicy::defaultPolicy()
{
    static platform::NoDestructor<MutexPolicy> policy(
        MutexPolicy(DispatchQueueCase{loggingQueue(), ExecutionMode::async}));
    return *policy;
}

MutexPolicy::ExecutionMode MutexPolicy::mode() const
{
    if (auto* queue = std::get_if<DispatchQueueCase>(&storage_)) {
        return queue->mode;
    }
    if (auto* queue = std::get_if<OperationQueueCase>(&storage_)) {
        return queue->mode;
    }
    return ExecutionMode::sync;
}

void MutexPolicy::execute(platform::Block block) const
{
    std::visit(
        [&](const auto& policy) {
            using T = std::decay_t<decltype(policy)>;
            if constexpr (std::is_same_v<T, LockCase>) {
                policy.lock->lock();
                struct Unlock {
                    Lockable& lock;
                    ~Unlock() { lock.unlock(); }
                } unlock{*policy.lock};
                block();
            } else if constexpr (std::is_same_v<T, DispatchQueueCase>) {
                if (policy.mode == ExecutionMode::async) {
                    policy.queue.async(std::move(block));
                } else {
                    policy.queue.sync(block);
                }
            } else if constexpr (std::is_same_v<T, OperationQueueCase>) {
                if (policy.mode == ExecutionMode::async) {
                    policy.queue.addOperation(std::move(block));
                    return;
                }
                // Wait for this one operation only; its completion block also
                // runs when the operation was cancelled, so the wait always ends.
                struct Done {
                    std::mutex mutex;
                    std::condition_variable condition;
                    bool finished = false;
                };
                auto done = std::make_shared<Done>();
                auto operation = std::make_shared<platform::BlockOperation>(std::move(block));
                operation->setCompletionBlock([done] {
                    std::lock_guard lock(done->mutex);
                    done->finished = true;
                    done->condition.notify_all();
                });
                policy.queue.addOperation(operation);
                std::unique_lock lock(done->mutex);
                done->condition.wait(lock, [&] { return done->finished; });
            } else {
                block();
            }
        },
        storage_);
}

} // namespace foundation::logging
