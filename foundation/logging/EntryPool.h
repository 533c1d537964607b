#pragma once

#include <cstddef>

#include "foundation/logging/CallSite.h"
#include "foundation/logging/Entry.h"

namespace foundation::logging {

// Makes the entries of logging calls without a heap allocation per entry: an
// entry and its shared pointer's control block live in one pooled slot, and a
// slot whose last holder lets go comes back with its text storage for a later
// call. The pool keeps a bounded number of free slots (and trims oversized
// texts), so a burst does not stay resident.
class EntryPool {
public:
    // An entry logged now on this thread at this place.
    static EntryPtr make(Level level, bool forced, const CallSite& where, MessageRef message);

    // Free slots kept for reuse at most (besides a few per thread).
    static constexpr std::size_t keptSlots = 8192;
    // How many free slots the pool holds now (for tests).
    static std::size_t freeSlotCount();

    struct Slot;
    // Called by a slot's allocator when the entry and its control block are
    // both done with.
    static void recycle(Slot* slot);
};

} // namespace foundation::logging
