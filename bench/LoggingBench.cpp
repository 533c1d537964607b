// Cost of logging: entries per second through a logger, and the cost of a call
// whose level is disabled (which must stay a few nanoseconds and allocate nothing).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "foundation/logging/DefaultDateFormatter.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"

using namespace foundation::logging;

namespace {
thread_local std::size_t allocations = 0;
} // namespace

// Counts the allocations of each thread, so the benchmarks can report how many
// a call makes on the calling thread.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++allocations;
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

} // namespace

BENCHMARK_MAIN();
