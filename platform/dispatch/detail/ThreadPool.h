#pragma once

#include "platform/dispatch/Block.h"

namespace platform::detail {

// The worker threads behind every non-main queue. It grows when all workers are
// busy (so blocks that wait on each other cannot starve the pool) and lets extra
// workers go after a while idle.
class ThreadPool {
public:
    static ThreadPool& shared();
    virtual ~ThreadPool() = default;
    virtual void submit(Block block) = 0;
};

} // namespace platform::detail
