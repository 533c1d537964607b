#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include <pthread.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/LargeStack.h"

namespace {

std::size_t currentStackSize()
{
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

TEST(LargeStackTests, InPlaceOnTheMainThreadElseOnAThreadOfItsOwn)
{
    ASSERT_TRUE(platform::DispatchQueue::isMainThread());
    const auto caller = std::this_thread::get_id();
    EXPECT_EQ(platform::runOnLargeStackReturning([] { return std::this_thread::get_id(); }), caller);

    // A pool worker has a small stack; the work gets a thread with 8 MiB.
    std::thread::id worker;
    std::thread::id ran;
    std::size_t stack = 0;
    std::promise<void> done;
    platform::DispatchQueue::global().async([&] {
        worker = std::this_thread::get_id();
        platform::runOnLargeStack([&] {
            ran = std::this_thread::get_id();
            stack = currentStackSize();
        });
        done.set_value();
    });
    done.get_future().wait();
    EXPECT_NE(ran, worker);
    EXPECT_NE(ran, caller);
    EXPECT_GE(stack, platform::largeStackSize);
}

TEST(LargeStackTests, AnExceptionOfTheWorkReachesTheCaller)
{
    std::thread worker([] {
        EXPECT_THROW(platform::runOnLargeStack([] { throw std::runtime_error("failed"); }), std::runtime_error);
    });
    worker.join();
}

} // namespace
