#pragma once

#include <memory>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchTime.h"

namespace platform {

class DispatchQueue;
namespace detail {
struct GroupImpl;
}

// Tracks a set of tasks; notifies or wakes waiters when the set becomes empty.
// A handle: copies refer to the same group.
class DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    // Leaving more often than entering is a programming error and stops the program.
    void leave() const;

    // Submits the block to the queue when the group is (or becomes) empty.
    void notify(const DispatchQueue& queue, Block block) const;
    // Waits until the group is empty; false when the deadline passed first.
    bool wait(DispatchTime deadline = DispatchTime::distantFuture()) const;

    // Runs the block on the queue as a member of this group.
    void async(const DispatchQueue& queue, Block block) const;

private:
    std::shared_ptr<detail::GroupImpl> impl_;
};

} // namespace platform
