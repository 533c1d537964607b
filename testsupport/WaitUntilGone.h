#pragma once

#include <chrono>
#include <memory>
#include <thread>

namespace testsupport {

// Waits (at most five seconds) until nothing holds the object any more. A future's waiter gets
// its value through a global-queue block that lets its own copy go a moment later: an object a
// test lets go is gone only once that copy is.
template <typename T> void waitUntilGone(const std::weak_ptr<T>& object)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!object.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace testsupport
