#include "foundation/dispatch/Executor.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

namespace foundation {

using platform::Block;
using platform::DispatchQueue;

const Executor Dispatch::immediate = [](Block block) { block(); };

const Executor Dispatch::main = [](Block block) { DispatchQueue::main().async(std::move(block)); };

const Executor Dispatch::background = [](Block block) {
    if (DispatchQueue::isMainThread()) {
        DispatchQueue::global().async(std::move(block));
    } else {
        block();
    }
};

Executor asyncExecutor(const DispatchQueue& queue)
{
    return [queue](Block block) { queue.async(std::move(block)); };
}

Executor asyncAfterExecutor(const DispatchQueue& queue, double seconds)
{
    return [queue, seconds](Block block) { queue.asyncAfter(seconds, std::move(block)); };
}

Executor syncExecutor(const DispatchQueue& queue)
{
    return [queue](Block block) { queue.sync(block); };
}

Executor operationQueueExecutor(const platform::OperationQueue& queue)
{
    return [queue](Block block) { queue.addOperation(std::move(block)); };
}

} // namespace foundation
