#include "foundation/network/NetworkQueueManager.h"

namespace foundation::network {

NetworkQueueManager::NetworkQueueManager()
    : requestQueue_("TolvarHTTPNetworkRequestQueue")
    , safeQueue_("TolvarHTTPNetworkSafeRequestQueue")
{
    requestQueue_.setMaxConcurrentOperationCount(maximumConcurrentOperations);
    safeQueue_.setMaxConcurrentOperationCount(maximumConcurrentOperations);
}

const platform::OperationQueue& NetworkQueueManager::queue(RequestMode mode) const
{
    return mode == RequestMode::requiresAuth ? requestQueue_ : safeQueue_;
}

bool NetworkQueueManager::areRequestsSuspended() const
{
    std::lock_guard lock(mutex_);
    return areRequestsSuspended_;
}

void NetworkQueueManager::suspendRequests()
{
    suspendRequestsIfRunning();
}

bool NetworkQueueManager::suspendRequestsIfRunning()
{
    std::lock_guard lock(mutex_);
    if (areRequestsSuspended_)
        return false;
    areRequestsSuspended_ = true;
    requestQueue_.setSuspended(true);
    return true;
}

void NetworkQueueManager::resumeRequests()
{
    std::lock_guard lock(mutex_);
    if (!areRequestsSuspended_)
        return;
    areRequestsSuspended_ = false;
    requestQueue_.setSuspended(false);
}

} // namespace foundation::network
