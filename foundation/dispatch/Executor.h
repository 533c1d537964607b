#pragma once

#include <functional>

#include "platform/dispatch/Block.h"

namespace platform {
class DispatchQueue;
class OperationQueue;
} // namespace platform

namespace foundation {

// Runs a block somewhere: now, on a queue, or later.
using Executor = std::function<void(platform::Block)>;

// The ready-made executors.
struct Dispatch {
    // Runs the block at once on the calling thread.
    static const Executor immediate;
    // Always submits to the main queue, even from the main thread.
    static const Executor main;
    // From the main thread: submits to the default global queue; elsewhere runs at once.
    static const Executor background;
};

// Executors bound to a queue; each keeps its queue alive.
Executor asyncExecutor(const platform::DispatchQueue& queue);
Executor asyncAfterExecutor(const platform::DispatchQueue& queue, double seconds);
Executor syncExecutor(const platform::DispatchQueue& queue);
Executor operationQueueExecutor(const platform::OperationQueue& queue);

} // namespace foundation
