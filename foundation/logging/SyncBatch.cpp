#include "foundation/logging/SyncBatch.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace foundation::logging {

namespace {

struct Joined {
    const void* key;
    std::function<void()> sync;
};

struct OpenBatch {
    int depth = 0;
    std::vector<Joined> joined;
};

thread_local OpenBatch openBatch;

} // namespace

SyncBatch::SyncBatch()
{
    ++openBatch.depth;
}

SyncBatch::~SyncBatch()
{
    if (openBatch.depth == 1) {
        syncNow();
    }
    --openBatch.depth;
}

bool SyncBatch::isOpen()
{
    return openBatch.depth > 0;
}

bool SyncBatch::joined(const void* key)
{
    return std::any_of(openBatch.joined.begin(), openBatch.joined.end(),
        [key](const Joined& joined) { return joined.key == key; });
}

void SyncBatch::join(const void* key, std::function<void()> sync)
{
    if (openBatch.depth == 0) {
        sync();
        return;
    }
    if (!joined(key))
        openBatch.joined.push_back({key, std::move(sync)});
}

void SyncBatch::syncNow()
{
    // A sync may log, and the entry may come back here: it joins a fresh list.
    auto joined = std::move(openBatch.joined);
    openBatch.joined.clear();
    for (auto& each : joined) {
        each.sync();
    }
}

} // namespace foundation::logging
