#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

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

