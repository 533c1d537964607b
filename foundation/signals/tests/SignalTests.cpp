#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/signals/Signal.h"
#include "platform/dispatch/DispatchQueue.h"
#include "testsupport/MainLoop.h"

using namespace foundation;

namespace {
struct Observer {
    std::vector<int> seen;
};
} // namespace

TEST(Signal, ASubscriptionWhoseObserverIsGoneIsDroppedAndNeverCalled)
{
    Signal<int> signal;
    int calls = 0;
    auto observer = std::make_shared<Observer>();
    signal.subscribe(observer, [&](int) { ++calls; });
    EXPECT_TRUE(signal.hasObservers());
    observer.reset();
    EXPECT_FALSE(signal.hasObservers()); // before any fire
    EXPECT_TRUE(signal.observers().empty());
    signal.fire(1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(signal.subscribers().empty());
}

TEST(Signal, OnceDeliversOneTimeAndFiltersKeepItWaiting)
{
    Signal<int> signal;
    auto observer = std::make_shared<Observer>();
    signal.subscribeOnce(observer, [&](int v) { observer->seen.push_back(v); })->filter([](int v) { return v > 10; });
    signal.fire(5); // rejected: the once-subscription stays live
    EXPECT_TRUE(signal.hasObservers());
    signal.fire(11);
    signal.fire(12);
    EXPECT_EQ(observer->seen, (std::vector<int>{11}));
    EXPECT_FALSE(signal.hasObservers());

    auto plain = std::make_shared<Observer>();
    auto subscription = signal.subscribe(plain, [&](int v) { plain->seen.push_back(v); });
    signal.fire(1);
    subscription->cancel();
    signal.fire(2);
    EXPECT_EQ(plain->seen, (std::vector<int>{1}));
    EXPECT_TRUE(signal.subscribers().empty());
}

TEST(Signal, CancellingAnObserverRemovesAllItsSubscriptionsAndKeepsTheOrder)
{
    Signal<std::string> signal;
    std::vector<std::string> seen;
    auto a = std::make_shared<Observer>();
    auto b = std::make_shared<Observer>();
    auto c = std::make_shared<Observer>();
    signal.subscribe(a, [&](const std::string& v) { seen.push_back("a1 " + v); });
    signal.subscribe(b, [&](const std::string& v) { seen.push_back("b " + v); });
    signal.subscribe(a, [&](const std::string& v) { seen.push_back("a2 " + v); });
    signal.subscribe(c, [&](const std::string& v) { seen.push_back("c " + v); });
    signal.cancelSubscription(a);
    EXPECT_EQ(signal.observers(), (std::vector<std::shared_ptr<const void>>{b, c}));
    signal.fire("x");
    EXPECT_EQ(seen, (std::vector<std::string>{"b x", "c x"}));
    signal.cancelAllSubscriptions();
    EXPECT_FALSE(signal.hasObservers());
}

TEST(Signal, DeliveryOnAQueueHappensAfterFireReturns)
{
    Signal<int> signal;
    auto observer = std::make_shared<Observer>();
    bool onMain = false;
    signal
        .subscribe(observer,
            [&](int v) {
                onMain = platform::DispatchQueue::isMainThread();
                observer->seen.push_back(v);
            })
        ->deliverOn(platform::DispatchQueue::main());
    signal.fire(7);
    EXPECT_TRUE(observer->seen.empty());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !observer->seen.empty(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(observer->seen, (std::vector<int>{7}));

    // Without a queue the callback has run when fire() returns.
    auto direct = std::make_shared<Observer>();
    signal.subscribe(direct, [&](int v) { direct->seen.push_back(v); });
    signal.fire(8);
    EXPECT_EQ(direct->seen, (std::vector<int>{8}));
}
