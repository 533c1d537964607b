#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {

namespace detail {
struct OperationQueueImpl;
}

// One unit of work for an OperationQueue. Subclasses override main(); an
// asynchronous operation returns true from isAsynchronous(), starts its work in
// main() and calls finish() when it is done.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Marks the operation cancelled. An asynchronous operation that overrides this stops its
    // work here (calling the base first) and may finish at once.
    virtual void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const;
    bool isFinished() const;
    // Ready when every dependency has finished, or when cancelled.
    bool isReady() const;

    void addDependency(const std::shared_ptr<Operation>& operation);
    // Runs once, after the operation finished (also when it was cancelled).
    void setCompletionBlock(Block block);

    virtual bool isAsynchronous() const { return false; }
    // True for an asynchronous operation whose main() only hands its work to another thread
    // and returns at once, without waiting. A queue without an underlying queue of its own
    // then starts it on the thread that makes room for it (the one that adds it, or that
    // finishes, cancels or resumes), saving the hop to a worker thread.
    virtual bool startsInline() const { return false; }

    // Runs the operation on the calling thread: skips main() when cancelled.
    void start();

protected:
    virtual void main() { }
    void finish();

private:
    friend struct detail::OperationQueueImpl;
    enum class State { pending, executing, finished };

    void addFinishObserver(std::function<void()> observer);

    mutable std::mutex mutex_;
    std::weak_ptr<detail::OperationQueueImpl> queue_;
    std::atomic<bool> cancelled_{false};
    State state_ = State::pending;
    std::vector<std::shared_ptr<Operation>> dependencies_;
    std::vector<std::function<void()>> finishObservers_;
    Block completion_;
};

class BlockOperation final : public Operation {
public:
    explicit BlockOperation(Block block)
        : block_(std::move(block))
    {
    }

protected:
    void main() override { block_(); }

private:
    Block block_;
};

// Runs operations, at most maxConcurrentOperationCount at a time, in the order
// they were added among those that are ready. A handle: copies share the queue.
class OperationQueue {
public:
    static constexpr int defaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(std::string name = {});
    // Operations of the main operation queue run on the main queue, one at a time.
    static OperationQueue main();

    void addOperation(std::shared_ptr<Operation> operation) const;
    void addOperation(Block block) const;
    // The operations not yet finished: those running, then those waiting, in the order they
    // were added.
    std::vector<std::shared_ptr<Operation>> operations() const;

    // The dispatch queue the operations start on (the default global queue unless set, or the
    // starting thread for operations that start inline); affects operations started afterwards.
    void setUnderlyingQueue(DispatchQueue queue) const;

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count) const;
    bool isSuspended() const;
    void setSuspended(bool suspended) const;

    void cancelAllOperations() const;
    void waitUntilAllOperationsAreFinished() const;
    std::size_t operationCount() const;
    const std::string& name() const;

private:
    explicit OperationQueue(std::shared_ptr<detail::OperationQueueImpl> impl)
        : impl_(std::move(impl))
    {
    }
    std::shared_ptr<detail::OperationQueueImpl> impl_;
};

} // namespace platform
