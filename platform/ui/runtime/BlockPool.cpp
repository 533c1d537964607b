#include "platform/ui/runtime/BlockPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace platform::ui::detail {

namespace {

constexpr std::size_t alignment = alignof(std::max_align_t);

constexpr std::size_t roundUp(std::size_t size)
{
    return (size + alignment - 1) / alignment * alignment;
}

// Every block of a new slab is written at once (the free list threads through them): the kernel
// maps the slab's fresh pages in one call instead of one fault per page, which on a virtual
// machine costs more than the writes themselves. Nothing is lost where the kernel lacks the call.
void populate(std::byte* memory, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(memory) + pageSize - 1) / pageSize * pageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) / pageSize * pageSize;
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace

BlockPool::~BlockPool()
{
    while (slabs_) {
        Slab* next = slabs_->next;
        ::operator delete(static_cast<void*>(slabs_));
        slabs_ = next;
    }
}

void* BlockPool::allocate()
{
    const std::lock_guard lock(mutex_);
    if (!free_) {
        // The slab starts with its link to the previous slab; its blocks follow, each threaded onto
        // the free list.
        const std::size_t block = roundUp(blockSize_);
        const std::size_t bytes = roundUp(sizeof(Slab)) + block * blocksPerSlab_;
        auto* memory = static_cast<std::byte*>(::operator new(bytes));
        populate(memory, bytes);
        slabs_ = ::new (memory) Slab{slabs_};
        ++slabCount_;
        std::byte* first = memory + roundUp(sizeof(Slab));
        for (std::size_t i = blocksPerSlab_; i-- > 0;)
            free_ = ::new (first + i * block) FreeBlock{free_};
    }
    FreeBlock* block = free_;
    free_ = block->next;
    ++inUse_;
    return block;
}

void BlockPool::release(void* block) noexcept
{
    if (!block)
        return;
    const std::lock_guard lock(mutex_);
    free_ = ::new (block) FreeBlock{free_};
    --inUse_;
}

std::size_t BlockPool::slabCount() const
{
    const std::lock_guard lock(mutex_);
    return slabCount_;
}

std::size_t BlockPool::blocksInUse() const
{
    const std::lock_guard lock(mutex_);
    return inUse_;
}

} // namespace platform::ui::detail
