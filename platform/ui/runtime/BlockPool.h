#pragma once

// Blocks of one size, handed out from slabs: a page builds tens of thousands of runtime elements
// at once, and taking them one slab at a time instead of one malloc each saves the allocator's
// bookkeeping per block and most of its calls. Freed blocks are kept for the next element; slabs
// are given back when the pool goes. Thread-safe. Internal to platform/ui.

#include <cstddef>
#include <mutex>

namespace platform::ui::detail {

class BlockPool {
public:
    constexpr BlockPool(std::size_t blockSize, std::size_t blocksPerSlab)
        : blockSize_(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize)
        , blocksPerSlab_(blocksPerSlab)
    {
    }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    // Every block must have been released.
    ~BlockPool();

    // A block of `blockSize` bytes, aligned for any object of that size.
    void* allocate();
    void release(void* block) noexcept;

    // How many slabs were taken, and how many blocks are in use now.
    std::size_t slabCount() const;
    std::size_t blocksInUse() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        Slab* next;
    };

    const std::size_t blockSize_;
    const std::size_t blocksPerSlab_;
    mutable std::mutex mutex_;
    FreeBlock* free_ = nullptr;
    Slab* slabs_ = nullptr;
    std::size_t slabCount_ = 0;
    std::size_t inUse_ = 0;
};

} // namespace platform::ui::detail
