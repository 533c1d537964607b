// Cost of the dispatch runtime beside a plain mutex + condition-variable queue.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

// The baseline: one worker thread draining a locked deque.
class PlainQueue {
public:
    PlainQueue()
        : worker_([this] { run(); })
    {
    }
    ~PlainQueue()
    {
        post({});
        worker_.join();
    }
    void post(std::function<void()> block)
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(block));
        ready_.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> block;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !items_.empty(); });
                block = std::move(items_.front());
                items_.pop_front();
            }
            if (!block) {
                return;
            }
            block();
        }
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> items_;
    std::thread worker_;
};

constexpr int kBatch = 10'000;

void BM_SerialQueueThroughput(benchmark::State& state)
{
    auto queue = platform::DispatchQueue::serial("bench");
    long counter = 0;
    for (auto _ : state) {
        platform::DispatchGroup group;
        for (int i = 0; i < kBatch; ++i) {
            queue.async(group, [&] { ++counter; });
        }
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SerialQueueThroughput)->Unit(benchmark::kMillisecond);

void BM_PlainQueueThroughput(benchmark::State& state)
{
    PlainQueue queue;
    long counter = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable done;
        int remaining = kBatch;
        for (int i = 0; i < kBatch; ++i) {
            queue.post([&] {
                ++counter;
                std::lock_guard lock(mutex);
                if (--remaining == 0) {
                    done.notify_one();
                }
            });
        }
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return remaining == 0; });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainQueueThroughput)->Unit(benchmark::kMillisecond);

// A block posted to the main queue from the main thread and run by one loop turn.
void BM_MainQueueRoundTrip(benchmark::State& state)
{
    auto main = platform::DispatchQueue::main();
    GMainContext* context = g_main_context_default();
    for (auto _ : state) {
        bool ran = false;
        main.async([&] { ran = true; });
        while (!ran) {
            g_main_context_iteration(context, TRUE);
        }
    }
}
BENCHMARK(BM_MainQueueRoundTrip);

// The baseline round trip: post to a worker and wait for it to answer.
void BM_PlainQueueRoundTrip(benchmark::State& state)
{
    PlainQueue queue;
    std::mutex mutex;
    std::condition_variable done;
    for (auto _ : state) {
        bool ran = false;
        queue.post([&] {
            std::lock_guard lock(mutex);
            ran = true;
            done.notify_one();
        });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return ran; });
    }
}
BENCHMARK(BM_PlainQueueRoundTrip);

} // namespace

BENCHMARK_MAIN();
