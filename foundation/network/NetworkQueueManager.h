#pragma once

#include <memory>
#include <mutex>

#include "foundation/network/RequestMode.h"
#include "platform/dispatch/OperationQueue.h"

namespace foundation::network {

// The two operation queues of a network manager: the request queue, held while a token is
// refreshed, and the safe queue, which always runs (the refresh request itself goes there).
// Each runs at most five operations at a time.
class NetworkQueueManager {
public:
    static constexpr int maximumConcurrentOperations = 5;

    NetworkQueueManager();

    const platform::OperationQueue& networkRequestOperationQueue() const { return requestQueue_; }
    const platform::OperationQueue& safeNetworkRequestOperationQueue() const { return safeQueue_; }
    // requiresAuth requests wait in the request queue; the other modes use the safe queue.
    const platform::OperationQueue& queue(RequestMode mode) const;

    bool areRequestsSuspended() const;
    // Holds the request queue: operations running go on, no new one starts. Nothing happens
    // when it is already held.
    void suspendRequests();
    // Lets the request queue run again; nothing happens when it is not held.
    void resumeRequests();
    // Holds the request queue unless it already is, in one step; true when this call held it.
    bool suspendRequestsIfRunning();

private:
    platform::OperationQueue requestQueue_;
    platform::OperationQueue safeQueue_;
    mutable std::mutex mutex_;
    bool areRequestsSuspended_ = false;
};

} // namespace foundation::network
