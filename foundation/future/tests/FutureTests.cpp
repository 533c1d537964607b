#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/future/Future.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace foundation;
using platform::DispatchQueue;
using platform::DispatchTime;

TEST(Future, ImmediateSubscribersRunInOrderOnTheCompletingThreadAndLateOnesAtOnce)
{
    Future<int> future;
    std::vector<std::string> calls;
    future.onComplete(Dispatch::immediate, [&](int v) { calls.push_back("a" + std::to_string(v)); })
        .onComplete(Dispatch::immediate, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(future.isCompleted());

    future.complete(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
    EXPECT_TRUE(future.isCompleted());

    // Already completed: immediate delivers before onComplete returns.
    future.onComplete(Dispatch::immediate, [&](int v) { calls.push_back("c" + std::to_string(v)); });
    EXPECT_EQ(calls.back(), "c7");
    EXPECT_EQ(calls.size(), 3u);
}

TEST(Future, MainSubscriberOfACompletedFutureRunsLaterOnTheMainQueue)
{
    auto future = Future<std::string>::withValue("done");
    bool called = false;
    bool onMain = false;
    future.onCompleteOnMain([&](const std::string& v) {
        called = v == "done";
        onMain = DispatchQueue::isMainThread();
    });
    EXPECT_FALSE(called);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return called; }));
    EXPECT_TRUE(onMain);
}

TEST(Future, CallbackMaySubscribeToAndCompleteFuturesWhileBeingNotified)
{
    Future<int> future;
    Future<int> other;
    std::vector<int> calls;
    future.onComplete(Dispatch::immediate, [&](int v) {
        // The lock is free and the value is there: the inner subscriber runs right away.
        future.onComplete(Dispatch::immediate, [&](int inner) { calls.push_back(inner * 10); });
        calls.push_back(v);
        other.complete(v + 1);
    });
    future.complete(4);
    EXPECT_EQ(calls, (std::vector<int>{40, 4}));
    EXPECT_EQ(other.peek(), 5);
}

TEST(Future, ConcurrentSubscribersAndCompletionNotifyEachSubscriberExactlyOnce)
{
    for (int round = 0; round < 20; ++round) {
        Future<int> future;
        std::atomic<int> calls{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    future.onComplete(Dispatch::immediate, [&](int) { calls.fetch_add(1); });
                }
            });
        }
        threads.emplace_back([&] { future.complete(round); });
        for (auto& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(calls.load(), 200);
    }
}

TEST(Future, SecondCompletionKeepsTheFirstValue)
{
    Future<int> future;
    int calls = 0;
    future.onComplete(Dispatch::immediate, [&](int) { ++calls; });
    EXPECT_TRUE(future.tryComplete(1));
    EXPECT_FALSE(future.tryComplete(2));
    EXPECT_EQ(future.peek(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_DEATH(future.complete(3), "completed a second time");
}

TEST(Future, DroppingAPendingFutureDropsItsSubscribersUncalled)
{
    auto marker = std::make_shared<int>(0);
    std::weak_ptr<int> watch = marker;
    {
        Future<int> future;
        future.onComplete(Dispatch::immediate, [marker](int) { ++*marker; });
        marker.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(Future, MapAndFlatMapChainOnTheCompletingThread)
{
    Future<int> source;
    auto chained = source.map([](int v) { return v * 2; }).flatMap([](int v) {
        return Future<std::string>::run(Dispatch::background, [v] { return std::to_string(v) + "!"; });
    });
    source.complete(21);
    EXPECT_EQ(chained.wait(DispatchTime::inSeconds(10)), "42!");
}

TEST(Future, RunAndResolvingCompleteFromTheirExecutor)
{
    auto work = Future<int>::run(asyncExecutor(DispatchQueue::global()), [] { return 3; });
    auto resolved = Future<int>::resolving(
        Dispatch::main, [](Future<int>::Resolve resolve) { std::thread([resolve] { resolve(9); }).detach(); });
    EXPECT_EQ(work.wait(DispatchTime::inSeconds(10)), 3);
    // The resolver itself runs on the main queue, so pump it.
    EXPECT_FALSE(resolved.isCompleted());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return resolved.isCompleted(); }));
    EXPECT_EQ(resolved.peek(), 9);
}

TEST(Future, AllDeliversOnMainInCompletionOrderAndReduceFoldsThatList)
{
    std::vector<Future<int>> futures(3);
    auto all = Future<int>::all(futures);
    auto folded
        = Future<int>::reduce(futures, std::string(), [](std::string acc, int v) { return acc + std::to_string(v); });
    std::vector<int> received;
    bool onMain = false;
    all.onComplete(Dispatch::immediate, [&](const std::vector<int>& values) {
        received = values;
        onMain = DispatchQueue::isMainThread();
    });
    futures[2].complete(3);
    futures[0].complete(1);
    EXPECT_FALSE(all.isCompleted());
    std::thread([&] { futures[1].complete(2); }).join();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !received.empty() && folded.isCompleted(); }));
    EXPECT_EQ(received, (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(folded.peek(), "312");
}

TEST(Future, AllOfNothingYieldsAnEmptyListOnTheMainQueue)
{
    auto all = Future<int>::all(std::vector<Future<int>>{});
    // Never synchronously, even with nothing to wait for.
    EXPECT_FALSE(all.isCompleted());
    bool onMain = false;
    all.onComplete(Dispatch::immediate, [&](const std::vector<int>&) { onMain = DispatchQueue::isMainThread(); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return all.isCompleted(); }));
    EXPECT_TRUE(all.peek()->empty());
    EXPECT_TRUE(onMain);
}

TEST(Future, WaitReturnsTheValueOrAbsentAtTheDeadline)
{
    Future<int> pending;
    EXPECT_EQ(pending.wait(DispatchTime::now()), std::nullopt);

    auto done = Future<int>::withValue(5);
    EXPECT_EQ(done.wait(DispatchTime::inSeconds(10)), 5);

    Future<int> later;
    std::thread producer([&] { later.complete(8); });
    EXPECT_EQ(later.wait(DispatchTime::inSeconds(10)), 8);
    producer.join();
}

TEST(Future, DelayedValueArrivesWhenTheClockReachesIt)
{
    EXPECT_TRUE(Future<int>::withValue(1, std::nullopt).isCompleted());

    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    auto delayed = Future<int>::withValue(2, 5.0);
    clock.advance(std::chrono::seconds(4));
    EXPECT_FALSE(delayed.isCompleted());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(delayed.wait(DispatchTime::distantFuture()), 2);
}

TEST(Future, PromiseCompletesItsFutureDirectlyOrByFollowingAnother)
{
    Promise<int> promise;
    Future<int> source;
    promise.completeWith(source);
    EXPECT_FALSE(promise.future().isCompleted());
    source.complete(6);
    EXPECT_EQ(promise.future().peek(), 6);

    Promise<Possible<int>> cancellable;
    cancellable.cancel();
    EXPECT_TRUE(cancellable.future().peek()->isCancelled());
}

TEST(Possible, OperationsFollowTheCase)
{
    auto completed = Possible<int>::completed(2);
    Possible<int> cancelled;
    EXPECT_TRUE(completed.isCompleted());
    EXPECT_TRUE(cancelled.isCancelled());
    EXPECT_EQ(completed.map([](int v) { return v + 1; }), Possible<int>(3));
    int transforms = 0;
    EXPECT_TRUE(cancelled.map([&](int v) { return ++transforms + v; }).isCancelled());
    EXPECT_TRUE(completed.flatMap([](int) { return Possible<std::string>(); }).isCancelled());
    EXPECT_EQ(transforms, 0);

    std::string seen;
    completed.handle([&](int v) { seen += "c" + std::to_string(v); }, [&] { seen += "x"; }).ifCancelled([&] {
        seen += "?";
    });
    cancelled.ifCompleted([&](int) { seen += "?"; }).ifCancelled([&] { seen += "x"; });
    EXPECT_EQ(seen, "c2x");
}

TEST(Future, CancellationAwareOperations)
{
    Future<Possible<int>> completed;
    Future<Possible<int>> cancelled;
    std::vector<std::string> calls;
    for (auto* f : {&completed, &cancelled}) {
        f->onCompleted(Dispatch::immediate, [&](int v) {
             calls.push_back("completed " + std::to_string(v));
         }).onCancelled(Dispatch::immediate, [&] { calls.push_back("cancelled"); });
    }
    auto keptValue = completed.replacingCancellation(0);
    auto replacedByValue = cancelled.replacingCancellation(-1);
    Future<Possible<int>> fallback;
    auto replacedByFuture = cancelled.replacingCancellation(fallback);
    auto chained = completed.flatMapCompleted([](int v) { return Future<Possible<int>>::withValue(Possible(v * 3)); });
    auto chainedCancelled = cancelled.flatMapCompleted([&](int v) {
        calls.push_back("not called");
        return Future<Possible<int>>::withValue(Possible(v));
    });

    completed.completeWrapped(4);
    cancelled.cancel();
    EXPECT_EQ(calls, (std::vector<std::string>{"completed 4", "cancelled"}));
    EXPECT_EQ(keptValue.peek(), Possible(4));
    EXPECT_EQ(replacedByValue.peek(), Possible(-1));
    EXPECT_FALSE(replacedByFuture.isCompleted());
    fallback.cancel();
    EXPECT_EQ(replacedByFuture.peek(), Possible<int>());
    EXPECT_EQ(chained.peek(), Possible(12));
    EXPECT_EQ(chainedCancelled.peek(), Possible<int>());
}

TEST(Future, FlatMapValueReceivesTheInnerValueOnTheMainQueue)
{
    auto source = Future<Possible<int>>::withValue(Possible(5));
    auto mapped = source.flatMapValue([](int v) { return Future<std::string>::withValue(std::to_string(v)); });
    // The inner value travels through the main queue.
    EXPECT_FALSE(mapped.isCompleted());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return mapped.isCompleted(); }));
    EXPECT_EQ(mapped.peek(), Possible<std::string>("5"));

    auto cancelled = Future<Possible<int>>::withValue(Possible<int>()).flatMapValue([](int) {
        return Future<std::string>::withValue("x");
    });
    EXPECT_EQ(cancelled.peek(), Possible<std::string>());
}

TEST(InvalidationToken, CallbacksRunOnceInOrderAndLateOnesAtOnce)
{
    InvalidationToken token;
    std::vector<int> calls;
    token.onInvalidation([&] { calls.push_back(1); });
    // A callback may use the token: the lock is released before callbacks run.
    token.onInvalidation([&] {
        calls.push_back(token.isValid() ? -2 : 2);
        token.onInvalidation([&] { calls.push_back(3); });
    });
    EXPECT_TRUE(token.isValid());
    token.invalidate();
    token.invalidate();
    EXPECT_FALSE(token.isValid());
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    token.onInvalidation([&] { calls.push_back(4); });
    EXPECT_EQ(calls.back(), 4);
}

TEST(InvalidationToken, DroppingATokenRunsNoCallback)
{
    bool called = false;
    {
        InvalidationToken token;
        token.onInvalidation([&] { called = true; });
    }
    EXPECT_FALSE(called);
}

TEST(InvalidationToken, ValidatingDropsAResultMadeWhileInvalidatedButWithTokenKeepsIt)
{
    InvalidationToken token;
    int runs = 0;
    auto plain = token.validating([&] {
        ++runs;
        token.invalidate();
        return 1;
    });
    EXPECT_TRUE(plain().isCancelled());

    InvalidationToken second;
    auto withToken = second.validatingWithToken([&](const Invalidatable& t) {
        ++runs;
        t.invalidate();
        return Possible(2);
    });
    EXPECT_EQ(withToken(), Possible(2));
    // Already invalid: the work is not called any more.
    EXPECT_TRUE(withToken().isCancelled());
    EXPECT_TRUE(plain().isCancelled());
    EXPECT_EQ(runs, 2);
}

TEST(Future, FutureValidatedByAnInvalidatedTokenDropsItsResult)
{
    InvalidationToken token;
    platform::DispatchSemaphore started(0);
    platform::DispatchSemaphore proceed(0);
    auto future = Future<Possible<int>>::run(asyncExecutor(DispatchQueue::global()), token, [&] {
        started.signal();
        proceed.wait();
        return 10;
    });
    started.wait();
    token.invalidate();
    proceed.signal();
    EXPECT_EQ(future.wait(DispatchTime::inSeconds(10)), Possible<int>());

    InvalidationToken valid;
    auto kept = Future<Possible<int>>::run(Dispatch::immediate, valid, [] { return 11; });
    EXPECT_EQ(kept.peek(), Possible(11));
    auto sawToken = Future<Possible<int>>::run(
        Dispatch::immediate, valid, [](const Invalidatable& t) { return t.isValid() ? Possible(1) : Possible<int>(); });
    EXPECT_EQ(sawToken.peek(), Possible(1));
}

namespace {

Future<int> addLater(Future<int> a, Future<int> b)
{
    int x = co_await a;
    int y = co_await b;
    co_return x + y;
}

Future<bool> resumesOnMain(Future<int> input)
{
    co_await input.resumingOn(Dispatch::main);
    co_return DispatchQueue::isMainThread();
}

} // namespace

TEST(FutureCoroutine, AwaitsValuesWhetherReadyOrArrivingFromAnotherThread)
{
    Future<int> b;
    auto sum = addLater(Future<int>::withValue(2), b);
    EXPECT_FALSE(sum.isCompleted());
    std::thread([&] { b.complete(40); }).join();
    EXPECT_EQ(sum.peek(), 42);

    // Many races between suspension and a completion on another thread.
    for (int i = 0; i < 200; ++i) {
        Future<int> a;
        std::thread producer([&] { a.complete(i); });
        auto result = addLater(a, Future<int>::withValue(1));
        producer.join();
        ASSERT_EQ(result.wait(DispatchTime::inSeconds(10)), i + 1);
    }
}

TEST(FutureCoroutine, ResumingOnMainContinuesOnTheMainQueue)
{
    Future<int> input;
    auto onMain = resumesOnMain(input);
    std::thread([&] { input.complete(1); }).join();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return onMain.isCompleted(); }));
    EXPECT_EQ(onMain.peek(), true);
}
