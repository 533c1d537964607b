#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "platform/dispatch/DispatchQueue.h"

namespace platform::detail {

// Hand-over between a queue and a thread waiting in sync(): the queue signals
// when the caller may run its block.
struct SyncWaiter {
    std::mutex mutex;
    std::condition_variable condition;
    bool released = false;

    void release();
    void waitForRelease();
};

struct QueueItem {
    Block block;
    bool barrier = false;
    SyncWaiter* sync = nullptr; // a sync submission: the waiting caller runs the block
};

class QueueImpl : public std::enable_shared_from_this<QueueImpl> {
public:
    QueueImpl(std::string label, DispatchQueue::Kind kind, QoS qos, bool initiallyInactive);
    virtual ~QueueImpl() = default;

    const std::string& label() const { return label_; }
    DispatchQueue::Kind kind() const { return kind_; }
    virtual bool isMain() const { return false; }

    virtual void enqueue(QueueItem item);
    virtual void sync(const Block& block, bool barrier);

    void activate();
    void suspend();
    void resume();

    bool isCurrent() const;

protected:
    // Starts whatever may start now. Called with the lock held; returns the
    // waiters to release once the lock is dropped.
    virtual void pump(std::unique_lock<std::mutex>& lock);
    void drainSerial();
    void complete(bool barrier);
    void runItem(Block& block, bool barrier);
    void checkSyncDeadlock(bool barrier) const;

    const std::string label_;
    const DispatchQueue::Kind kind_;
    const QoS qos_;

    std::mutex mutex_;
    std::deque<QueueItem> items_;
    int suspendCount_ = 0;
    bool inactive_ = false;
    // Serial: a drain or a sync caller owns the queue. Concurrent: unused.
    bool busy_ = false;
    // Concurrent only.
    int running_ = 0;
    bool barrierRunning_ = false;
};

// Marks the calling thread as running a block of a queue, for isCurrent()
// and deadlock detection.
class CurrentQueueScope {
public:
    CurrentQueueScope(const QueueImpl* queue, bool barrier);
    ~CurrentQueueScope();
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

    static bool contains(const QueueImpl* queue, bool* inBarrier = nullptr);
};

std::shared_ptr<QueueImpl> makeMainQueueImpl();

[[noreturn]] void fatal(const std::string& message);

} // namespace platform::detail
