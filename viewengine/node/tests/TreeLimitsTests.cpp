// A page's tree past the limits on outside input (its bytes, its views, its longest text) is
// refused with the reason, before the page is held: no more time or memory than reading it takes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <string>

#include "viewengine/node/ViewData.h"

using vitrane::ui::ViewData;

namespace {

// A page of `count` text nodes under one stack.
std::string textPage(std::size_t count, std::size_t textBytes = 11)
{
    std::string page = R"({"viewType": "vstack", "views": [)";
    const std::string text(textBytes, 'x');
    for (std::size_t i = 1; i < count; ++i)
        page += std::string(i > 1 ? "," : "") + R"({"viewType": "text", "text": ")" + text + "\"}";
    return page + "]}";
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

TEST(TreeLimits, PagesPastTheLimitsAreRefusedQuicklyWithTheReason)
{
    const struct {
        const char* name;
        std::size_t nodes;
        std::size_t textBytes;
        const char* reason; // null: the page decodes
    } cases[] = {
        {"a million nodes (34 MB)", 1'000'000, 11, "bytes; at most"},
        {"60,000 nodes", 60'000, 1, "more than 50000 views"},
        {"a text of 2 MiB", 2, 2 << 20, "a text of 2097152 bytes"},
        {"2,000 nodes", 2'000, 11, nullptr},
    };
    for (const auto& c : cases) {
        const std::string page = textPage(c.nodes, c.textBytes);
        const long peakBefore = peakResidentKiB();
        const auto started = threadCpuTime();
        const auto decoded = ViewData::decodeTree(page);
        const auto took = threadCpuTime() - started;
        if (!c.reason) {
            ASSERT_TRUE(decoded.isSuccess()) << c.name << ": " << decoded.error().description();
            EXPECT_EQ(decoded.value()->childCount(), c.nodes - 1);
            continue;
        }
        ASSERT_TRUE(decoded.isFailure()) << c.name;
        EXPECT_NE(decoded.error().description().find(c.reason), std::string::npos)
            << c.name << ": " << decoded.error().description();
        EXPECT_LT(took, std::chrono::seconds(3)) << c.name;
        EXPECT_LT(peakResidentKiB() - peakBefore, 200 * 1024) << c.name;
    }
}
