#include "platform/dispatch/detail/ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/support/NoDestructor.h"
#include "platform/support/ThreadName.h"

namespace platform::detail {
namespace {

class ElasticThreadPool final : public ThreadPool {
public:
    ElasticThreadPool()
        : coreThreads_(std::max(4u, std::thread::hardware_concurrency()))
    {
    }

    void submit(Block block) override
    {
        std::unique_lock lock(mutex_);
        jobs_.push_back(std::move(block));
        // Every queued job needs a waiting worker of its own; otherwise grow.
        if (waiting_ >= jobs_.size()) {
            // Woken after the lock is let go, the worker does not wait for it at once.
            lock.unlock();
            ready_.notify_one();
        } else if (threads_ < kMaxThreads) {
            try {
                std::thread([this] {
                    nameThisThread("vitrane-pool");
                    work();
                }).detach();
                ++threads_;
            } catch (const std::system_error&) {
                // No thread to be had now (a process limit): the job waits for a
                // worker that is already there.
            }
        }
    }

private:
    static constexpr unsigned kMaxThreads = 512;
    static constexpr auto kIdleExit = std::chrono::seconds(10);

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!jobs_.empty()) {
                Block job = std::move(jobs_.front());
                jobs_.pop_front();
                lock.unlock();
                job();
                job = nullptr; // release captures outside the lock
                lock.lock();
            }
            ++waiting_;
            bool woke = ready_.wait_for(lock, kIdleExit, [&] { return !jobs_.empty(); });
            --waiting_;
            if (!woke && threads_ > coreThreads_) {
                --threads_;
                return;
            }
        }
    }

    const unsigned coreThreads_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Block> jobs_;
    unsigned threads_ = 0;
    std::size_t waiting_ = 0;
};

} // namespace

ThreadPool& ThreadPool::shared()
{
    // Never destroyed: detached workers may still touch it while the process exits.
    static NoDestructor<ElasticThreadPool> pool;
    return *pool;
}

} // namespace platform::detail
