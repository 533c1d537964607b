#pragma once

#include <functional>

namespace foundation::logging {

// Lets appends made on one thread reach the disk together. While a batch is open on a thread, an
// appender that would sync each entry to disk writes the entry at once and joins the batch; the
// batch syncs every appender that joined when it closes (or at syncNow()). A burst of entries then
// costs one sync per file instead of one per entry, and each entry is still written, in order,
// before the next is taken. Batches nest: only the outermost one syncs. The logging queue opens
// one around each run of queued entries.
class SyncBatch {
public:
    SyncBatch();
    ~SyncBatch();
    SyncBatch(const SyncBatch&) = delete;
    SyncBatch& operator=(const SyncBatch&) = delete;

    // Whether a batch is open on this thread.
    static bool isOpen();
    // Called by an appender whose write waits for the batch: `sync` runs once when the batch syncs,
    // however often the same `key` joins before then. Without an open batch it runs at once.
    static void join(const void* key, std::function<void()> sync);
    // Whether `key` joined the batch open on this thread and waits for its sync.
    static bool joined(const void* key);
    // Syncs what joined so far; the batch stays open.
    static void syncNow();
};

} // namespace foundation::logging
