#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/support/ZeroedPages.h"

namespace {

// How many of the pages are resident, as the kernel says (mincore).
std::size_t residentPages(const platform::ZeroedPages& pages)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> states(pages.size() / page);
    EXPECT_EQ(mincore(pages.data(), pages.size(), states.data()), 0);
    std::size_t count = 0;
    for (const auto state : states)
        count += state & 1;
    return count;
}

} // namespace

// Zeros to read, whole pages, and only the pages written to resident.
TEST(ZeroedPages, HoldsZerosResidentOnlyWhereWritten)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const platform::ZeroedPages pages(64 * page + 1);
    ASSERT_EQ(pages.size(), 65 * page);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages.data()) % page, 0u);
    EXPECT_EQ(residentPages(pages), 0u);

    auto* const bytes = static_cast<unsigned char*>(pages.data());
    bytes[0] = 1;
    bytes[40 * page + 7] = 2;
    EXPECT_EQ(residentPages(pages), 2u);
    EXPECT_EQ(bytes[1] + bytes[40 * page + 6] + bytes[pages.size() - 1], 0);
    EXPECT_EQ(bytes[40 * page + 7], 2);
}
