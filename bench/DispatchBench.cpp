// Cost of the dispatch runtime beside the simplest thing that does the same work:
//  - throughput: 10,000 blocks through a serial queue, against one worker thread
//    draining a locked deque;
//  - round trip to another thread: one block handed to a serial queue and waited
//    for, against the same through the plain worker (both wait the same way);
//  - round trip on the main loop: one block queued on the main queue from the
//    main thread and run by the next loop turn, against a GLib idle source.
// Work spreads over threads, so every benchmark is timed in real time.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "bench/PeerRatio.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

// The peer: one worker thread draining a locked deque.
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

// What both round trips wait with: the block raises a flag, the caller waits for it.
class Flag {
public:
    void raise()
    {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_one();
    }
    void waitAndLower()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return raised_; });
        raised_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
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
BENCHMARK(BM_SerialQueueThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainQueueThroughput(benchmark::State& state)
{
    PlainQueue queue;
    long counter = 0;
    for (auto _ : state) {
        Flag done;
        int remaining = kBatch;
        for (int i = 0; i < kBatch; ++i) {
            queue.post([&] {
                ++counter;
                if (--remaining == 0) {
                    done.raise();
                }
            });
        }
        done.waitAndLower();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainQueueThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SerialQueueRoundTrip(benchmark::State& state)
{
    auto queue = platform::DispatchQueue::serial("bench");
    Flag ran;
    for (auto _ : state) {
        queue.async([&] { ran.raise(); });
        ran.waitAndLower();
    }
}
BENCHMARK(BM_SerialQueueRoundTrip)->UseRealTime();

void BM_PlainQueueRoundTrip(benchmark::State& state)
{
    PlainQueue queue;
    Flag ran;
    for (auto _ : state) {
        queue.post([&] { ran.raise(); });
        ran.waitAndLower();
    }
}
BENCHMARK(BM_PlainQueueRoundTrip)->UseRealTime();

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
BENCHMARK(BM_MainQueueRoundTrip)->UseRealTime();

void BM_GLibIdleRoundTrip(benchmark::State& state)
{
    GMainContext* context = g_main_context_default();
    for (auto _ : state) {
        bool ran = false;
        g_idle_add(
            [](gpointer data) {
                *static_cast<bool*>(data) = true;
                return G_SOURCE_REMOVE;
            },
            &ran);
        while (!ran) {
            g_main_context_iteration(context, TRUE);
        }
    }
}
BENCHMARK(BM_GLibIdleRoundTrip)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_SerialQueueThroughput", "BM_PlainQueueThroughput");
    reporter.compare("BM_SerialQueueRoundTrip", "BM_PlainQueueRoundTrip");
    reporter.compare("BM_MainQueueRoundTrip", "BM_GLibIdleRoundTrip");
    // Repetitions of each benchmark and its peer interleave, so both see the same load.
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
