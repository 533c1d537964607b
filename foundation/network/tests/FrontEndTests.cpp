// The future and publisher forms of a request.
#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "foundation/network/TolvarPublisher.h"

using namespace networktests;

namespace {

// Records what a publisher sends, in order.
class RecordingSubscriber final : public platform::Subscriber<Response, TolvarNetworkError> {
public:
    void receiveSubscription(std::shared_ptr<platform::Subscription> subscription) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back("subscription");
        subscription_ = std::move(subscription);
    }
    void receiveValue(const Response& response) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back("value " + std::to_string(response.statusCode()));
    }
    void receiveCompletion(const platform::Completion<TolvarNetworkError>& completion) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back(completion.isFinished() ? "finished" : "failure " + completion.error()->description());
        ended_.tryComplete(true);
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool waitForEnd() const { return ended_.wait(platform::DispatchTime::now() + 60s).has_value(); }
    void cancel()
    {
        std::shared_ptr<platform::Subscription> subscription;
        {
            std::lock_guard lock(mutex_);
            subscription = subscription_;
        }
        subscription->cancel();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::shared_ptr<platform::Subscription> subscription_;
    foundation::Future<bool> ended_;
};

} // namespace

TEST(FrontEnds, FuturesCompleteWithTheAnswer)
{
    LoopbackServer loopback;
    loopback.answer("/", "ok");
    loopback.start();
    auto manager = makeManager();
    const auto queue = platform::DispatchQueue::serial("test.futures");

    auto answered
        = manager->requestAsyncAwait(describe(loopback.url("/")), queue).wait(platform::DispatchTime::now() + 60s);
    ASSERT_TRUE(answered && answered->isSuccess());
    EXPECT_EQ(text(answered->value().data()), "ok");

    // A stubbed request answers without an operation. (The first request's operation leaves
    // its queue just after its answer is on the way.)
    manager->networkQueueManager().safeNetworkRequestOperationQueue().waitUntilAllOperationsAreFinished();
    auto stubbed = manager
                       ->requestAsyncAwait("http://127.0.0.1:1/", HTTPMethod::GET, std::nullopt,
                           RequestTask::requestPlain(), RequestMode::noAuth,
                           Stub{StubBehavior::immediate(), StubResponse::networkResponse(418, bytes("tea"))}, queue)
                       .wait(platform::DispatchTime::now() + 60s);
    ASSERT_TRUE(stubbed && stubbed->isSuccess());
    EXPECT_EQ(stubbed->value().statusCode(), 418);
    EXPECT_EQ(manager->networkQueueManager().safeNetworkRequestOperationQueue().operationCount(), 0u);

    auto failed
        = manager->requestAsyncAwait(describe("http://127.0.0.1:1/"), queue).wait(platform::DispatchTime::now() + 60s);
    ASSERT_TRUE(failed && failed->isFailure());
    EXPECT_EQ(failed->error().kind(), TolvarNetworkError::Kind::unknown);
}

TEST(FrontEnds, EachSubscriberSendsItsOwnRequest)
{
    LoopbackServer loopback;
    std::atomic<int> served{0};
    loopback.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++served;
        response.status = 201;
        response.set_content("ok", "text/plain");
    });
    loopback.start();
    auto manager = makeManager();
    const auto publisher
        = manager->requestPublisher(describe(loopback.url("/")), platform::DispatchQueue::serial("test.publisher"));
    for (int i = 0; i < 2; ++i) {
        auto subscriber = std::make_shared<RecordingSubscriber>();
        publisher.subscribe(subscriber);
        ASSERT_TRUE(subscriber->waitForEnd());
        EXPECT_EQ(subscriber->events(), (std::vector<std::string>{"subscription", "value 201", "finished"}));
    }
    EXPECT_EQ(served.load(), 2);

    // A publisher whose manager is gone starts nothing.
    const auto orphan = manager->requestPublisher("http://127.0.0.1:1/", HTTPMethod::GET, std::nullopt,
        RequestTask::requestPlain(), RequestMode::noAuth, Stub::noStub(), platform::DispatchQueue::main());
    std::weak_ptr<NetworkManager> gone = manager;
    manager.reset();
    // The last answer's completion may still hold the manager for a moment.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!gone.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(gone.expired());
    auto subscriber = std::make_shared<RecordingSubscriber>();
    orphan.subscribe(subscriber);
    EXPECT_EQ(subscriber->events(), std::vector<std::string>{"subscription"});
}

TEST(FrontEnds, CancellingASubscriptionCancelsItsRequest)
{
    Gate gate;
    LoopbackServer loopback;
    loopback.answer("/slow", "late", &gate);
    loopback.start();
    auto manager = makeManager();
    auto subscriber = std::make_shared<RecordingSubscriber>();
    manager->requestPublisher(describe(loopback.url("/slow")), platform::DispatchQueue::serial("test.publisher"))
        .subscribe(subscriber);
    ASSERT_TRUE(gate.waitForArrivals(1));
    subscriber->cancel();
    ASSERT_TRUE(subscriber->waitForEnd());
    EXPECT_EQ(subscriber->events(), (std::vector<std::string>{"subscription", "failure Request was cancelled"}));
    gate.open();

    // An upload that cannot be made fails at once, right after the subscriber has its subscription.
    auto early = std::make_shared<RecordingSubscriber>();
    manager
        ->requestPublisher(describe("not a url", HTTPMethod::POST, RequestTask::uploadData(bytes("x"))),
            platform::DispatchQueue::main())
        .subscribe(early);
    ASSERT_EQ(early->events().size(), 2u);
    EXPECT_EQ(early->events()[0], "subscription");
    EXPECT_TRUE(early->events()[1].starts_with("failure"));
}
