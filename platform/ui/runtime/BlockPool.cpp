#include "platform/ui/runtime/BlockPool.h"

#include <new>

namespace platform::ui::detail {

namespace {

constexpr std::size_t alignment = alignof(std::max_align_t);

constexpr std::size_t roundUp(std::size_t size)
{
    return (size + alignment - 1) / alignment * alignment;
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
        auto* memory = static_cast<std::byte*>(::operator new(roundUp(sizeof(Slab)) + block * blocksPerSlab_));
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
