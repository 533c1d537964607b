#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/network/CancellableWrapper.h"
#include "foundation/network/Response.h"
#include "foundation/network/TolvarNetworkError.h"
#include "platform/reactive/Publisher.h"

namespace foundation::network {

// The link of one subscriber to its request: cancelling it cancels the request.
class Subscription final : public platform::Subscription {
public:
    explicit Subscription(std::shared_ptr<Cancellable> cancellable)
        : cancellable_(std::move(cancellable))
    {
    }
    std::shared_ptr<Cancellable> cancellable() const
    {
        std::lock_guard lock(mutex_);
        return cancellable_;
    }
    void cancel() override
    {
        if (auto request = cancellable())
            request->cancel();
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Cancellable> cancellable_;
};

// A publisher of one request per subscriber: the callback starts the request for the
// subscriber (it sends the Response and finished, or the failure) and returns its handle, or
// nothing when no request could start. The request starts before the subscriber receives its
// subscription.
class TolvarPublisher : public platform::PublisherOperators<TolvarPublisher, Response, TolvarNetworkError> {
public:
    using Subscriber = platform::AnySubscriber<Response, TolvarNetworkError>;
    using Callback = std::function<std::shared_ptr<Cancellable>(const Subscriber&)>;

    explicit TolvarPublisher(Callback callback)
        : callback_(std::make_shared<const Callback>(std::move(callback)))
    {
    }

    void subscribe(const Subscriber& subscriber) const
    {
        auto cancellable = (*callback_)(subscriber);
        subscriber->receiveSubscription(std::make_shared<Subscription>(std::move(cancellable)));
    }

private:
    std::shared_ptr<const Callback> callback_;
};

} // namespace foundation::network
