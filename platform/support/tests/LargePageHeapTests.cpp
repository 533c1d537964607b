#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/support/LargePageHeap.h"

namespace {

constexpr std::size_t mebibyte = std::size_t{1} << 20;

} // namespace

// Whole huge pages within what was asked, or nothing (sanitizers' allocators, a system without
// them); the heap serves small and large blocks as before either way.
TEST(LargePageHeap, AdvisesWholeHugePagesWithinWhatIsAsked)
{
    EXPECT_EQ(platform::useLargePagesForHeap(mebibyte), 0u); // less than one huge page
    const auto advised = platform::useLargePagesForHeap(16 * mebibyte);
    EXPECT_LE(advised, 16 * mebibyte);
    EXPECT_EQ(advised % (2 * mebibyte), 0u);

    for (const std::size_t size : {std::size_t{64}, 200 * std::size_t{1024}, 40 * mebibyte}) {
        SCOPED_TRACE(size);
        const auto block = std::make_unique<char[]>(size);
        std::memset(block.get(), 0x5a, size);
        EXPECT_EQ(block[size - 1], 0x5a);
    }
}

// After it, blocks of other threads come from the main heap: the allocator reports no other heap.
TEST(LargePageHeap, OtherThreadsAllocateFromTheMainHeap)
{
    if (!platform::useOneHeapForAllThreads())
        GTEST_SKIP() << "another allocator (sanitizers) or C library";
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<char[]>> blocks(4);
    for (std::size_t index = 0; index < blocks.size(); ++index)
        threads.emplace_back([&blocks, index] {
            blocks[index] = std::make_unique<char[]>(256 * 1024);
            std::memset(blocks[index].get(), 1, 256 * 1024);
        });
    for (auto& thread : threads)
        thread.join();
    char* text = nullptr;
    std::size_t length = 0;
    FILE* report = open_memstream(&text, &length);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(malloc_info(0, report), 0);
    std::fclose(report);
    const std::string info(text, length);
    std::free(text);
    EXPECT_NE(info.find("<heap nr=\"0\">"), std::string::npos) << info;
    EXPECT_EQ(info.find("<heap nr=\"1\">"), std::string::npos) << info;
}
