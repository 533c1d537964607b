// Cost of logging: entries per second through a logger, the cost of a call
// whose level is disabled (which must stay a few nanoseconds and allocate
// nothing), the console pattern's formatting and the queued logger beside
// spdlog (the peer, linked by this benchmark only) on an equivalent pattern,
// the caller's cost per entry and the memory a burst of entries takes.
// Allocations are counted on every thread, the logging thread's included, and
// on the calling thread alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include "bench/PeerRatio.h"
#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/DefaultDateFormatter.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"

using namespace foundation::logging;

namespace {
// The allocations of the calling thread, and of every thread (the logging thread's included):
// what a call costs its caller, and what an entry costs the process.
thread_local std::size_t allocations = 0;
std::atomic<std::size_t> allAllocations{0};
} // namespace

[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++allocations;
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// Formats like a console line: date, level, place and message.
class ConsoleStyleFormatter final : public EntryFormatter {
public:
    std::string stringForEntry(const EntryPtr& entry) override
    {
        const auto& context = entry->context();
        std::string text = DefaultDateFormatter::string(context.date);
        text += " [";
        text += rawValue(context.level);
        text += "] ";
        text += context.file;
        text += ':';
        text += std::to_string(context.line);
        text += ' ';
        text += context.function;
        text += " - ";
        text += entry->message();
        return text;
    }
};

// Formats every entry and throws the text away.
class NullAppender final : public Appender {
public:
    AppenderDescription appenderDescription() override
    {
        return {shared_from_this(), AppenderDescription::AppenderType::entryList};
    }
    EntryFormatterPtr formatter() const override { return nullptr; }
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override
    {
        auto text = defaultFormatter ? defaultFormatter->stringForEntry(entry) : entry->message();
        benchmark::DoNotOptimize(text.data());
    }
};

const LogName benchName("bench.logging");

std::shared_ptr<LogManager> benchManager(Level level, MutexPolicy policy)
{
    auto manager = LogManager::make();
    auto configuration = Configuration::make(
        level, {std::make_shared<NullAppender>()}, std::make_shared<ConsoleStyleFormatter>(), false);
    manager->updateLogger(LogName::root(), configuration, policy);
    manager->registerLogger(benchName, configuration, policy);
    return manager;
}

void reportAllocations(benchmark::State& state, std::size_t before)
{
    state.counters["allocs/call"]
        = benchmark::Counter(static_cast<double>(allocations - before) / static_cast<double>(state.iterations()),
            benchmark::Counter::kAvgThreads);
}

// Log::debug(...) with the program's default manager and name, root at error.
void BM_LogDisabledLevel(benchmark::State& state)
{
    static const bool configured = [] {
        Log::configure(benchManager(Level::error, MutexPolicy::none()), LogName::root());
        return true;
    }();
    benchmark::DoNotOptimize(configured);
    std::string subject = "page";
    std::size_t before = allocations;
    for (auto _ : state) {
        auto entry = Log::debug([&] { return "Loaded " + subject; });
        benchmark::DoNotOptimize(entry);
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_LogDisabledLevel)->Threads(1)->Threads(4);

// The same with the manager and name passed explicitly.
void BM_LogDisabledLevelNamedLogger(benchmark::State& state)
{
    static auto manager = benchManager(Level::error, MutexPolicy::none());
    std::size_t before = allocations;
    for (auto _ : state) {
        auto entry = Log::log(Level::debug, *manager, benchName, false, [] { return std::string("never built"); });
        benchmark::DoNotOptimize(entry);
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_LogDisabledLevelNamedLogger)->Threads(1)->Threads(4);

// A name without a logger logs nothing.
void BM_LogUnregisteredName(benchmark::State& state)
{
    static auto manager = benchManager(Level::trace, MutexPolicy::none());
    static const LogName missing("bench.missing");
    std::size_t before = allocations;
    for (auto _ : state) {
        auto entry = Log::log(Level::fatal, *manager, missing, false, "never logged");
        benchmark::DoNotOptimize(entry);
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_LogUnregisteredName);

constexpr int kBatch = 256;

// Entries through a logger (and its root) to the null appender. The default
// policy queues the writing on the shared logging queue; each batch waits for
// it, so the rate counts the whole work.
void BM_LogEntriesDefaultPolicy(benchmark::State& state)
{
    static auto manager = benchManager(Level::trace, MutexPolicy::defaultPolicy());
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            Log::info(*manager, benchName, false, "Request finished");
        }
        MutexPolicy::loggingQueue().sync([] {});
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LogEntriesDefaultPolicy)->Threads(1)->Threads(4)->UseRealTime();

// The same with the appenders run on the calling thread under a mutex.
void BM_LogEntriesLockPolicy(benchmark::State& state)
{
    static auto manager = benchManager(Level::trace, MutexPolicy::lock(std::make_shared<std::mutex>()));
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            Log::info(*manager, benchName, false, "Request finished");
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LogEntriesLockPolicy)->Threads(1)->Threads(4)->UseRealTime();

// ---- the application's console pattern beside spdlog's pattern formatter

constexpr std::string_view consolePattern = "${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${message}";
// The same fields: date and time with milliseconds in UTC, the level name, the message.
constexpr const char* spdlogPattern = "%Y/%m/%d %H:%M:%S.%e [%l] %v";

// Items per second of the last peer run, so ours can report the ratio.
double spdlogFormatRate = 0;

void BM_FormatConsolePattern_spdlog(benchmark::State& state)
{
    spdlog::pattern_formatter formatter(spdlogPattern, spdlog::pattern_time_type::utc);
    spdlog::details::log_msg message("bench", spdlog::level::info, "Request finished");
    spdlog::memory_buf_t buffer;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        buffer.clear();
        message.time += std::chrono::microseconds(1);
        formatter.format(message, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    spdlogFormatRate = static_cast<double>(state.iterations()) / elapsed.count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatConsolePattern_spdlog);

// Formatting one entry after another, as the logging thread does: into a kept
// buffer, without the cache (spdlog formats into its buffer without one).
void BM_FormatConsolePattern(benchmark::State& state)
{
    BasicEntryFormatter formatter(consolePattern, false);
    std::string text;
    auto date = std::chrono::system_clock::now();
    std::vector<EntryPtr> entries;
    for (int i = 0; i < 1024; ++i) {
        date += std::chrono::microseconds(1);
        entries.push_back(std::make_shared<const Entry>(
            Context{date, Level::info, false, "LoggingBench", "format()", 1, 1}, "Request finished"));
    }
    std::size_t index = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        text.clear();
        formatter.appendEntry(text, entries[index++ % entries.size()]);
        benchmark::DoNotOptimize(text.data());
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations());
    if (spdlogFormatRate > 0) {
        state.counters["vs_spdlog"] = static_cast<double>(state.iterations()) / elapsed.count() / spdlogFormatRate;
    }
}
BENCHMARK(BM_FormatConsolePattern);

// ---- the queued logger beside spdlog's asynchronous logger, like with like:
// every entry is formatted with the console pattern on the logging thread into
// a buffer the sink keeps (spdlog: its stack buffer; ours: the appender's
// string, through appendEntry), then counted. Our formatter caches nothing
// here (spdlog's has no cache; the cache is for appenders sharing a
// formatter). One producer thread and four, each logging bursts; a burst ends
// when the logging thread has written everything queued so far.

constexpr int kBurst = 4096;

class CountingSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    std::atomic<std::size_t> written{0};

protected:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        spdlog::memory_buf_t buffer;
        formatter_->format(message, buffer);
        benchmark::DoNotOptimize(buffer.data());
        written.fetch_add(1, std::memory_order_release);
    }
    void flush_() override { }
};

class CountingAppender final : public Appender {
public:
    std::atomic<std::size_t> written{0};

    AppenderDescription appenderDescription() override
    {
        return {shared_from_this(), AppenderDescription::AppenderType::entryList};
    }
    EntryFormatterPtr formatter() const override { return nullptr; }
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override
    {
        // Appenders run one entry at a time (the logging thread, or under the logger's lock).
        text_.clear();
        defaultFormatter->appendEntry(text_, entry);
        benchmark::DoNotOptimize(text_.data());
        written.fetch_add(1, std::memory_order_release);
    }

private:
    std::string text_;
};

void waitUntil(const std::atomic<std::size_t>& counter, std::size_t target)
{
    while (counter.load(std::memory_order_acquire) < target) {
        std::this_thread::yield();
    }
}

// An asynchronous spdlog logger on a thread pool of one thread and a queue as
// large as ours, waiting when it is full (spdlog's default). The logger holds
// its pool weakly, so both are kept here.
struct SpdlogLogger {
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    std::shared_ptr<spdlog::details::thread_pool> pool
        = std::make_shared<spdlog::details::thread_pool>(MutexPolicy::defaultQueueCapacity, 1);
    std::shared_ptr<spdlog::async_logger> logger = [this] {
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(spdlogPattern, spdlog::pattern_time_type::utc));
        return std::make_shared<spdlog::async_logger>("bench", sink, pool, spdlog::async_overflow_policy::block);
    }();
};

// Bursts of logOnce() on each producer thread until the logging thread has
// written every entry queued so far; the entries per second through the whole
// pipeline come from the items and the real time of all threads.
// The written counter and the logger are looked up inside the loop: thread 0
// makes them before it, and the others wait for it at the loop's start.
// Thread 0 counts the allocations of every thread over the whole run (the threads start and end
// their loops together): "allocs/entry", the logging thread's included.
template <typename Written, typename Log>
void throughput(benchmark::State& state, Written written, std::atomic<std::size_t>& queued, Log logOnce)
{
    const std::size_t before = allAllocations.load();
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            logOnce();
        }
        waitUntil(written(), queued.fetch_add(kBurst) + kBurst);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    if (state.thread_index() == 0) {
        const double entries = static_cast<double>(state.iterations() * kBurst * state.threads());
        state.counters["allocs/entry"] = static_cast<double>(allAllocations.load() - before) / entries;
    }
}

// The logger shared by the threads of one run; made by thread 0 and ended by it
// (the library keeps the others out of the timed loop until then).
template <typename Logger> struct SharedRun {
    std::unique_ptr<Logger> logger;
    std::atomic<std::size_t> queued{0};
};

void BM_QueuedLogger_spdlog(benchmark::State& state)
{
    static SharedRun<SpdlogLogger> run;
    if (state.thread_index() == 0) {
        run.logger = std::make_unique<SpdlogLogger>();
        run.queued = 0;
    }
    throughput(
        state, [&]() -> auto& { return run.logger->sink->written; }, run.queued,
        [&] { run.logger->logger->info("Request finished"); });
    if (state.thread_index() == 0) {
        run.logger.reset();
    }
}
BENCHMARK(BM_QueuedLogger_spdlog)->Threads(1)->Threads(4)->UseRealTime();

std::shared_ptr<LogManager> consoleManager(
    MutexPolicy policy, const std::shared_ptr<CountingAppender>& appender, bool caching = false)
{
    auto manager = LogManager::make();
    auto configuration = Configuration::make(
        Level::trace, {appender}, std::make_shared<BasicEntryFormatter>(consolePattern, caching), false);
    manager->updateLogger(LogName::root(), configuration, policy);
    manager->registerLogger(benchName, configuration, policy);
    return manager;
}

struct OurLogger {
    std::shared_ptr<CountingAppender> appender = std::make_shared<CountingAppender>();
    std::shared_ptr<LogManager> manager;
};

// The default (queued) policy and, for comparison, a synchronous one; with
// caching, the formatter as the shared standard formatters are made.
void queuedLogger(benchmark::State& state, const std::function<MutexPolicy()>& policy, bool caching = false)
{
    static SharedRun<OurLogger> run;
    if (state.thread_index() == 0) {
        run.logger = std::make_unique<OurLogger>();
        run.logger->manager = consoleManager(policy(), run.logger->appender, caching);
        run.queued = 0;
    }
    throughput(
        state, [&]() -> auto& { return run.logger->appender->written; }, run.queued,
        [&] { Log::info(*run.logger->manager, benchName, false, "Request finished"); });
    if (state.thread_index() == 0) {
        MutexPolicy::loggingQueue().sync([] {});
        run.logger.reset();
    }
}

void BM_QueuedLogger(benchmark::State& state)
{
    queuedLogger(state, [] { return MutexPolicy::defaultPolicy(); });
}
BENCHMARK(BM_QueuedLogger)->Threads(1)->Threads(4)->UseRealTime();

void BM_QueuedLoggerCachingFormatter(benchmark::State& state)
{
    queuedLogger(
        state, [] { return MutexPolicy::defaultPolicy(); }, true);
}
BENCHMARK(BM_QueuedLoggerCachingFormatter)->Threads(1)->Threads(4)->UseRealTime();

void BM_QueuedLoggerLockPolicy(benchmark::State& state)
{
    queuedLogger(state, [] { return MutexPolicy::lock(std::make_shared<std::mutex>()); });
}
BENCHMARK(BM_QueuedLoggerLockPolicy)->Threads(1)->Threads(4)->UseRealTime();

// What a call costs its caller: bursts shorter than the queue, timed on the
// calling thread only, with the allocations it makes ("allocs/call") and those
// every thread makes until the burst is written ("allocs/entry").
constexpr int kCallerBurst = 1000;

// Times bursts of logOnce() on the calling thread, then waits for written to
// catch up outside the timing.
template <typename Log> void callerCost(benchmark::State& state, const std::atomic<std::size_t>& written, Log logOnce)
{
    std::size_t logged = 0;
    std::size_t allocationsMade = 0;
    std::size_t allAllocationsMade = 0;
    double callerSeconds = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        const std::size_t allBefore = allAllocations.load();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallerBurst; ++i) {
            logOnce();
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        allocationsMade += allocations - before;
        callerSeconds += elapsed.count();
        state.SetIterationTime(elapsed.count());
        logged += kCallerBurst;
        waitUntil(written, logged);
        // Until the logging thread has written the burst: its allocations are the entries' too.
        allAllocationsMade += allAllocations.load() - allBefore;
    }
    state.counters["ns/call"] = callerSeconds * 1e9 / static_cast<double>(logged);
    state.counters["allocs/call"] = static_cast<double>(allocationsMade) / static_cast<double>(logged);
    state.counters["allocs/entry"] = static_cast<double>(allAllocationsMade) / static_cast<double>(logged);
}

void BM_QueuedLoggerCallerCost_spdlog(benchmark::State& state)
{
    SpdlogLogger spdlog;
    callerCost(state, spdlog.sink->written, [&] { spdlog.logger->info("Request finished"); });
}
BENCHMARK(BM_QueuedLoggerCallerCost_spdlog)->UseManualTime();

void BM_QueuedLoggerCallerCost(benchmark::State& state)
{
    auto appender = std::make_shared<CountingAppender>();
    auto manager = consoleManager(MutexPolicy::defaultPolicy(), appender);
    callerCost(state, appender->written, [&] { Log::info(*manager, benchName, false, "Request finished"); });
}
BENCHMARK(BM_QueuedLoggerCallerCost)->UseManualTime();

std::size_t statusKilobytes(std::string_view key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) {
            return std::strtoull(line.c_str() + key.size(), nullptr, 10);
        }
    }
    return 0;
}

// A burst of a million entries as fast as one thread can log them: the
// process's peak memory above what it held before.
void BM_QueuedLoggerBurstMemory(benchmark::State& state)
{
    auto appender = std::make_shared<CountingAppender>();
    auto manager = consoleManager(MutexPolicy::defaultPolicy(), appender);
    constexpr std::size_t burst = 1'000'000;
    double peakMegabytes = 0;
    for (auto _ : state) {
        std::size_t before = statusKilobytes("VmRSS:");
        // Resets the peak to the current size.
        std::ofstream("/proc/self/clear_refs") << "5";
        for (std::size_t i = 0; i < burst; ++i) {
            Log::info(*manager, benchName, false, "Request finished");
        }
        waitUntil(appender->written, burst);
        peakMegabytes
            = static_cast<double>(statusKilobytes("VmHWM:") - std::min(before, statusKilobytes("VmHWM:"))) / 1024.0;
    }
    state.counters["peak_MB"] = peakMegabytes;
    state.SetItemsProcessed(static_cast<std::int64_t>(burst) * state.iterations());
}
BENCHMARK(BM_QueuedLoggerBurstMemory)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_FormatConsolePattern", "BM_FormatConsolePattern_spdlog");
    for (const char* threads : {"/threads:1", "/threads:4"}) {
        for (const char* ours : {"BM_QueuedLogger", "BM_QueuedLoggerCachingFormatter", "BM_QueuedLoggerLockPolicy"})
            reporter.compare(std::string(ours) + threads, std::string("BM_QueuedLogger_spdlog") + threads);
    }
    reporter.compare("BM_QueuedLoggerCallerCost", "BM_QueuedLoggerCallerCost_spdlog");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
