#include "foundation/future/InvalidationToken.h"

#include <vector>

#include "foundation/locks/QueueLocks.h"

namespace foundation {

struct InvalidationToken::State {
    SemaphoreLock lock;
    bool valid = true;
    std::vector<std::function<void()>> onInvalidationBlocks;
};

InvalidationToken::InvalidationToken()
    : state_(std::make_shared<State>())
{
}

bool InvalidationToken::isValid() const
{
    return state_->lock.read([&] { return state_->valid; });
}

void InvalidationToken::invalidate() const
{
    std::vector<std::function<void()>> blocks;
    state_->lock.write([&] {
        state_->valid = false;
        blocks.swap(state_->onInvalidationBlocks);
    });
    for (auto& block : blocks) {
        block();
    }
}

void InvalidationToken::onInvalidation(std::function<void()> callback) const
{
    bool runNow = state_->lock.read([&] {
        if (state_->valid) {
            state_->onInvalidationBlocks.push_back(std::move(callback));
            return false;
        }
        return true;
    });
    if (runNow) {
        callback();
    }
}

} // namespace foundation
