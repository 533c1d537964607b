#pragma once

#include <memory>
#include <utility>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {

// Runs `block` now when called on the main thread; from any other thread queues it on the main
// queue.
inline void runOnMain(Block block)
{
    if (DispatchQueue::isMainThread())
        block();
    else
        DispatchQueue::main().async(std::move(block));
}

// The same for a function that must run on the main thread and calls itself again there: on the
// main thread it answers false and queues nothing (the caller goes on now); from any other thread
// it queues `again` on the main queue and answers true (the caller returns).
//     if (platform::runOnMainLater(platform::weakTask(weak_from_this(), [](T& self) { self.f(); })))
//         return;
[[nodiscard]] inline bool runOnMainLater(Block again)
{
    if (DispatchQueue::isMainThread())
        return false;
    DispatchQueue::main().async(std::move(again));
    return true;
}

// Queues `block` on the main thread below the toolkit's drawing: it runs once the frames already
// due are drawn and nothing more urgent waits (a main-loop idle turn at low priority). A block
// whose turn comes while a hold is kept (holdIdleWork) waits for the last hold to go.
void runOnMainWhenIdle(Block block);

// Holds the work runOnMainWhenIdle queues until the token returned is released (destroyed), or
// `limit` has passed, whichever comes first. A window shown and not yet drawn keeps one: the main
// loop turns idle while the display server maps it, and idle work would come before its first
// frame.
[[nodiscard]] std::shared_ptr<void> holdIdleWork(unsigned limitMilliseconds = 1000);

// A task bound to an owner that may be gone when it runs: it calls `task(owner)` while the owner
// lives and does nothing afterwards. The owner is held weakly, and strongly only while the task
// runs. `Owner` may be the object itself (weak_from_this()) or a token that lives as long as it.
template <typename Owner, typename Task> auto weakTask(std::weak_ptr<Owner> owner, Task task)
{
    return [owner = std::move(owner), task = std::move(task)]() mutable {
        if (const auto strong = owner.lock())
            task(*strong);
    };
}

} // namespace platform
