#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/locks/LockedCollection.h"
#include "foundation/locks/PThreadMutex.h"
#include "foundation/locks/QueueLocks.h"
#include "foundation/locks/UnfairLock.h"
#include "platform/dispatch/DispatchSemaphore.h"

using namespace foundation;

TEST(ReadersWriterLock, ReadAfterWriteOnAnotherThreadSeesTheWrite)
{
    ReadersWriterLock lock("rw");
    int value = 0;
    for (int i = 1; i <= 200; ++i) {
        lock.write([&value, i] { value = i; });
        int seen = 0;
        std::thread([&] { seen = lock.read([&] { return value; }); }).join();
        ASSERT_EQ(seen, i);
    }
}

TEST(QueueLocks, SerialAndSemaphoreLocksExcludeEachOther)
{
    SerialLock serial("serial");
    SemaphoreLock semaphore;
    SynchronousWriteLock* locks[] = {&serial, &semaphore};
    for (auto* lock : locks) {
        long counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i) {
                    lock->write([&] { counter = counter + 1; });
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        EXPECT_EQ(lock->read([&] { return counter; }), 2000);
    }
}

template <typename Mutex> void expectTrySyncUnderContention(Mutex& mutex)
{
    platform::DispatchSemaphore held(0);
    platform::DispatchSemaphore release(0);
    std::thread holder([&] {
        mutex.sync([&] {
            held.signal();
            release.wait();
        });
    });
    held.wait();
    bool ran = false;
    EXPECT_FALSE(mutex.trySync([&] { return ran = true; }).has_value());
    EXPECT_FALSE(ran);
    release.signal();
    holder.join();
    // A throwing block leaves the mutex free.
    EXPECT_THROW(mutex.sync([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(mutex.trySync([] { return 5; }), std::optional<int>(5));
}

TEST(Mutexes, TrySyncUnderContentionAndAfterThrow)
{
    PThreadMutex pthread;
    expectTrySyncUnderContention(pthread);
    UnfairLock unfair;
    expectTrySyncUnderContention(unfair);
}

TEST(Mutexes, RecursiveMutexTakenTwiceNeedsTwoUnlocks)
{
    PThreadMutex mutex(PThreadMutex::PThreadMutexType::recursive);
    mutex.lock();
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
    std::atomic<bool> otherGot{true};
    std::thread([&] { otherGot = mutex.tryLock(); }).join();
    EXPECT_FALSE(otherGot.load());
    mutex.unlock();
    std::thread([&] {
        otherGot = mutex.tryLock();
        if (otherGot) {
            mutex.unlock();
        }
    }).join();
    EXPECT_TRUE(otherGot.load());
}

TEST(Mutexes, UnfairLockExcludesManyThreads)
{
    UnfairLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                lock.sync([&] { ++counter; });
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 16000);
}

TEST(LockedCollection, IndicesWritesCopiesAndDescription)
{
    LockedCollection<int> collection{1, 2, 3};
    EXPECT_EQ(collection.count(), 3u);
    EXPECT_EQ(collection.startIndex(), 0u);
    EXPECT_EQ(collection.endIndex(), 3u);
    LockedCollection<int> copy = collection;
    collection.set(1, 20);
    EXPECT_EQ(collection.snapshot(), (std::vector<int>{1, 20, 3}));
    EXPECT_EQ(copy.snapshot(), (std::vector<int>{1, 2, 3}));
    collection.modify(0, [](int& v) { v += 10; });
    collection.append(4);
    EXPECT_EQ(collection.remove(2), 3);
    EXPECT_EQ(collection.description(), "[11, 20, 4]");
    EXPECT_EQ(LockedCollection<std::string>().description(), "[]");
    EXPECT_EQ(LockedCollection<std::string>{"a"}.description(), "[\"a\"]");
}

TEST(LockedCollectionDeathTest, IndexOutOfRangeStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LockedCollection<int> collection{1};
    EXPECT_DEATH((void)collection[1], "out of range");
}
