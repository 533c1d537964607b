#include "platform/support/LargePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ownAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool ownAllocator = false;
#else
constexpr bool ownAllocator = true;
#endif
#else
constexpr bool ownAllocator = true;
#endif

constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
// glibc's defaults (mallopt(3)): the top padding, and the ceiling up to which the allocator raises
// its mmap threshold (and twice that, its trim threshold) by itself.
constexpr int defaultTopPad = 128 * 1024;
constexpr int mmapThresholdCeiling = 32 * 1024 * 1024;
// Room above the advised part before free memory at the top of the heap is given back.
constexpr std::size_t trimSlack = std::size_t{8} << 20;

} // namespace

std::size_t useLargePagesForHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    if (!ownAllocator || bytes < hugePage || bytes > (std::size_t{512} << 20))
        return 0;
    // The allocator extends its heap by at least the top padding when it runs out: allocate
    // until it does once (the first heap is 132 KiB, so a few blocks), then give it all back.
    // The padding stays mapped, untouched, at the top of the heap, as the trim threshold is above
    // it: free memory at the top goes back to the system once it exceeds the advised part by
    // `trimSlack` (glibc's own threshold rises to 64 MiB), and the heap grows as usual from then.
    auto* const before = static_cast<char*>(sbrk(0));
    if (before == reinterpret_cast<char*>(-1))
        return 0;
    if (mallopt(M_MMAP_THRESHOLD, mmapThresholdCeiling) == 0
        || mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + trimSlack)) == 0
        || mallopt(M_TOP_PAD, static_cast<int>(bytes)) == 0)
        return 0;
    constexpr int maxBlocks = 64;
    void* blocks[maxBlocks] = {};
    int count = 0;
    while (count < maxBlocks && static_cast<char*>(sbrk(0)) == before)
        blocks[count++] = malloc(64 * 1024);
    auto* const top = static_cast<char*>(sbrk(0));
    for (int index = 0; index < count; ++index)
        free(blocks[index]);
    mallopt(M_TOP_PAD, defaultTopPad);
    if (top == before || top == reinterpret_cast<char*>(-1))
        return 0;
    // Whole huge pages inside the heap's new part; a range the kernel cannot advise is left as is.
    const auto start = (reinterpret_cast<std::uintptr_t>(before) + hugePage - 1) & ~(hugePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(top) & ~(hugePage - 1);
    if (end <= start || madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0)
        return 0;
    return end - start;
#else
    (void)bytes;
    return 0;
#endif
}

bool releaseFreeHeapMemory()
{
#if defined(__GLIBC__)
    return ownAllocator && malloc_trim(0) == 1;
#else
    return false;
#endif
}

} // namespace platform
