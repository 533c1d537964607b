#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/tests/LoggingTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define VITRANE_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VITRANE_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef VITRANE_COUNTS_ALLOCATIONS
// The address sanitizer's runtime (its header is not installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
#endif

using namespace foundation::logging;
using namespace logtest;

namespace {

#ifdef VITRANE_COUNTS_ALLOCATIONS
// Allocations while counting is on (the sanitizer's allocator calls the hook), except those of
// the thread that logs: a caller that runs ahead of the logging thread takes new pool slots.
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocationCount{0};
thread_local bool logsEntries = false;

void countAllocation(const volatile void*, std::size_t)
{
    if (counting.load(std::memory_order_relaxed) && !logsEntries) {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void ignoreFree(const volatile void*)
{
}

// Allocations made in the whole process while `work` runs.
std::size_t allocationsDuring(const std::function<void()>& work)
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;
    EXPECT_TRUE(installed);
    allocationCount = 0;
    counting = true;
    work();
    counting = false;
    return allocationCount.load();
}
#endif

const LogName allocationName("allocation.tests");

} // namespace

// Steady logging to the console through the default (queued) policy: formatting and writing an
// entry on the logging thread reuse kept buffers, so a burst of entries makes no allocation per
// entry there (a few per batch of the queue at most).
TEST(LoggingAllocations, SteadyLoggingAllocatesNothingPerEntry)
{
#ifndef VITRANE_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through the address sanitizer's allocator";
#else
    ConsoleCapture console;
    logsEntries = true;
    struct Case {
        const char* name;
        EntryFormatterPtr defaultFormatter;
    };
    const Case cases[] = {
        {"message only (the default logger)", nullptr},
        {"basic formatter, default and pattern dates",
            std::make_shared<BasicEntryFormatter>(
                "${date} ${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${file}:${line} ${message}", true)},
    };
    constexpr int entries = 2000;
    for (const auto& c : cases) {
        auto manager = LogManager::make();
        manager->registerLogger(allocationName,
            Configuration::make(
                Level::trace, {std::make_shared<ConsoleAppender>(nullptr, true)}, c.defaultFormatter, false),
            MutexPolicy::defaultPolicy());
        const auto burst = [&] {
            for (int i = 0; i < entries; ++i) {
                Log::info(*manager, allocationName, false, "Request finished after the page was shown");
            }
            flushLogging();
        };
        burst(); // fills the entry pool and grows the kept buffers
        const auto made = allocationsDuring(burst);
        EXPECT_LT(made, std::size_t(entries / 20)) << c.name;
    }
    logsEntries = false;
#endif
}
