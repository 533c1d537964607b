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

// The link of one subscriber to its request: cancelling it cancels the request, also when the
// request is attached only after the subscriber cancelled.
class Subscription final : public platform::Subscription {
public:
    explicit Subscription(std::shared_ptr<Cancellable> cancellable = nullptr)
        : cancellable_(std::move(cancellable))
    {
    }
    std::shared_ptr<Cancellable> cancellable() const
    {
        std::lock_guard lock(mutex_);
        return cancellable_;
    }
    void attach(std::shared_ptr<Cancellable> cancellable)
    {
        bool cancelNow = false;
        {
            std::lock_guard lock(mutex_);
            cancellable_ = cancellable;
            cancelNow = cancelled_;
        }
        if (cancelNow && cancellable)
            cancellable->cancel();
    }
    void cancel() override
    {
        std::shared_ptr<Cancellable> request;
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
            request = cancellable_;
        }
        if (request)
            request->cancel();
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Cancellable> cancellable_;
    bool cancelled_ = false;
};

// A publisher of one request per subscriber: the callback starts the request for the
// subscriber (it sends the Response and finished, or the failure) and returns its handle, or
// nothing when no request could start. The subscriber receives its subscription before the
// request starts: the answer may arrive on another thread at once, and must not overtake it.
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
        auto subscription = std::make_shared<Subscription>();
        subscriber->receiveSubscription(subscription);
        subscription->attach((*callback_)(subscriber));
    }

private:
    std::shared_ptr<const Callback> callback_;
};

} // namespace foundation::network
