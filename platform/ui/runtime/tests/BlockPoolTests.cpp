#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/ui/runtime/BlockPool.h"

using platform::ui::detail::BlockPool;

TEST(BlockPool, HandsOutDistinctAlignedBlocksSlabBySlabAndReusesFreedOnes)
{
    constexpr std::size_t size = 664;
    BlockPool pool(size, 4);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) {
        void* block = pool.allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        // Writable through its whole size without touching a neighbour.
        std::memset(block, i, size);
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[size - 1], i);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(pool.slabCount(), 3u);
    EXPECT_EQ(pool.blocksInUse(), 10u);

    // Freed blocks serve the next requests before any new slab is taken.
    for (void* block : blocks)
        pool.release(block);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    std::set<void*> again;
    for (int i = 0; i < 12; ++i)
        again.insert(pool.allocate());
    EXPECT_EQ(pool.slabCount(), 3u);
    for (void* block : blocks)
        EXPECT_TRUE(again.contains(block));
    for (void* block : again)
        pool.release(block);
    pool.release(nullptr);
    EXPECT_EQ(pool.blocksInUse(), 0u);
}

TEST(BlockPool, ThreadsTakingAndFreeingBlocksNeverShareOne)
{
    BlockPool pool(64, 32);
    std::vector<std::thread> threads;
    std::vector<int> failed(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &failed, t] {
            for (int round = 0; round < 200; ++round) {
                std::vector<std::uint64_t*> mine;
                for (int i = 0; i < 20; ++i) {
                    auto* block = static_cast<std::uint64_t*>(pool.allocate());
                    *block = static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(i);
                    mine.push_back(block);
                }
                for (int i = 0; i < 20; ++i) {
                    if (*mine[static_cast<std::size_t>(i)]
                        != (static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(i)))
                        failed[static_cast<std::size_t>(t)] = 1;
                    pool.release(mine[static_cast<std::size_t>(i)]);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failed[static_cast<std::size_t>(t)], 0) << "thread " << t;
    EXPECT_EQ(pool.blocksInUse(), 0u);
    EXPECT_LE(pool.slabCount(), 4u * 20u / 32u + 4u);
}
