#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/detail/QueueImpl.h"

namespace platform::detail {

// What every dispatch source shares: its target queue, its handlers, and the rules of
// activation, suspension and cancellation. A source starts inactive, which counts as one
// suspension. A source's state derives from this and gives two hooks, both called with the
// lock held: `resumed()` when the source runs again (activated, or resumed to no
// suspension) and `withdraw()` when it is cancelled.
struct SourceState {
    explicit SourceState(DispatchQueue q)
        : queue(std::move(q))
    {
    }

    DispatchQueue queue;
    std::mutex mutex;
    Block handler;
    Block cancelHandler;
    bool inactive = true;
    int suspendCount = 1;
    bool cancelled = false;
};

inline void setEventHandler(SourceState& source, Block handler)
{
    std::lock_guard lock(source.mutex);
    source.handler = std::move(handler);
}

inline void setCancelHandler(SourceState& source, Block handler)
{
    std::lock_guard lock(source.mutex);
    source.cancelHandler = std::move(handler);
}

template <typename Source> void activate(Source& source)
{
    std::lock_guard lock(source.mutex);
    if (source.inactive) {
        source.inactive = false;
        if (--source.suspendCount == 0) {
            source.resumed();
        }
    }
}

template <typename Source> void resume(Source& source, const char* kind)
{
    std::lock_guard lock(source.mutex);
    source.inactive = false;
    if (source.suspendCount <= 0) {
        fatal(std::string("resume of a ") + kind + " that is not suspended");
    }
    if (--source.suspendCount == 0) {
        source.resumed();
    }
}

inline void suspend(SourceState& source)
{
    std::lock_guard lock(source.mutex);
    ++source.suspendCount;
}

// No handler run starts after this; the cancel handler runs on the queue.
template <typename Source> void cancel(Source& source)
{
    Block cancelHandler;
    {
        std::lock_guard lock(source.mutex);
        if (source.cancelled) {
            return;
        }
        source.cancelled = true;
        source.withdraw();
        source.handler = nullptr;
        cancelHandler = std::move(source.cancelHandler);
    }
    if (cancelHandler) {
        source.queue.async(std::move(cancelHandler));
    }
}

inline bool isCancelled(SourceState& source)
{
    std::lock_guard lock(source.mutex);
    return source.cancelled;
}

} // namespace platform::detail
