#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator keeps its own count (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Subject.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Bytes the process holds on the heap now.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

template <typename T> struct Recorder {
    std::vector<T> values;
    int finished = 0;
    std::vector<std::string> failures;
};

} // namespace

TEST(Subjects, PassthroughDeliversToCurrentSubscribersAndCompletes)
{
    PassthroughSubject<int, std::string> subject;
    subject.send(0); // nobody listens: lost
    Recorder<int> first, late;
    auto token = subject.sink(
        [&](const Completion<std::string>& c) {
            c.isFinished() ? ++first.finished : (first.failures.push_back(*c.error()), 0);
        },
        [&](int v) { first.values.push_back(v); });
    subject.send(1);
    subject.send(2);
    subject.sendCompletion(Completion<std::string>::failure("boom"));
    subject.send(3);
    auto lateToken = subject.sink([&](const Completion<std::string>& c) { late.failures.push_back(*c.error()); },
        [&](int v) { late.values.push_back(v); });

    EXPECT_EQ(first.values, (std::vector<int>{1, 2}));
    EXPECT_EQ(first.failures, (std::vector<std::string>{"boom"}));
    EXPECT_TRUE(late.values.empty());
    EXPECT_EQ(late.failures, (std::vector<std::string>{"boom"}));
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(Subjects, CurrentValueSubjectSendsCurrentValueFirst)
{
    CurrentValueSubject<std::string> subject("a");
    std::vector<std::string> seen;
    auto token = subject.sink([&](const std::string& v) { seen.push_back(v); });
    subject.send("b");
    EXPECT_EQ(subject.value(), "b");
    std::vector<std::string> later;
    auto token2 = subject.sink([&](const std::string& v) { later.push_back(v); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(later, (std::vector<std::string>{"b"}));
}

TEST(Cancellation, CancelledSubscriptionReceivesNothingMore)
{
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    AnyCancellable token = subject.sink([&](int v) { seen.push_back(v); });
    subject.send(1);
    token.cancel();
    subject.send(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(subject.subscriberCount(), 0u);

    // Dropping the token ends the subscription too.
    {
        auto scoped = subject.map([](int v) { return v * 10; }).sink([&](int v) { seen.push_back(v); });
        subject.send(3);
    }
    subject.send(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 30}));
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(Cancellation, CancellingDuringDeliveryStopsLaterSubscribersOfTheSameSend)
{
    PassthroughSubject<int> subject;
    std::vector<std::string> seen;
    AnyCancellable second;
    AnyCancellable first = subject.sink([&](int v) {
        seen.push_back("first " + std::to_string(v));
        second.cancel(); // the second must not hear this value any more
        first.cancel(); // cancelling oneself inside the callback is allowed
    });
    second = subject.sink([&](int v) { seen.push_back("second " + std::to_string(v)); });
    subject.send(1);
    subject.send(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1"}));
}

TEST(Operators, MapFilterRemoveDuplicatesAndErasure)
{
    PassthroughSubject<int> subject;
    std::vector<std::string> seen;
    AnyPublisher<std::string, Never> erased = subject.filter([](int v) { return v >= 0; })
                                                  .removeDuplicates()
                                                  .map([](int v) { return "#" + std::to_string(v); })
                                                  .eraseToAnyPublisher();
    auto token = erased.sink([&](const std::string& v) { seen.push_back(v); });
    for (int v : {1, 1, -1, 1, 2, 2, -5, 3, 2}) {
        subject.send(v);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"#1", "#2", "#3", "#2"}));
}

TEST(Operators, CombineLatestWaitsForBothAndFinishesWhenBothFinished)
{
    PassthroughSubject<int> numbers;
    CurrentValueSubject<std::string> names("x");
    std::vector<std::string> seen;
    int finished = 0;
    auto token = numbers.combineLatest(names).sink([&](const Completion<Never>&) { ++finished; },
        [&](const std::tuple<int, std::string>& t) {
            seen.push_back(std::to_string(std::get<0>(t)) + std::get<1>(t));
        });
    EXPECT_TRUE(seen.empty());
    numbers.send(1);
    names.send("y");
    numbers.send(2);
    numbers.sendCompletion(Completion<Never>::finished());
    names.send("z"); // the finished side keeps its last value
    EXPECT_EQ(finished, 0);
    names.sendCompletion(Completion<Never>::finished());
    EXPECT_EQ(seen, (std::vector<std::string>{"1x", "1y", "2y", "2z"}));
    EXPECT_EQ(finished, 1);
}

TEST(Operators, MergeInterleavesAndAFailureEndsBoth)
{
    PassthroughSubject<int, std::string> a, b;
    std::vector<int> seen;
    std::vector<std::string> failures;
    auto token = a.merge(b).sink(
        [&](const Completion<std::string>& c) { failures.push_back(c.isFinished() ? "finished" : *c.error()); },
        [&](int v) { seen.push_back(v); });
    a.send(1);
    b.send(2);
    a.send(3);
    b.sendCompletion(Completion<std::string>::failure("down"));
    a.send(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(failures, (std::vector<std::string>{"down"}));
    EXPECT_EQ(a.subscriberCount(), 0u); // the other side was cancelled
}

TEST(Operators, JustAndFailComplete)
{
    std::vector<int> seen;
    int finished = 0;
    auto t1 = Just(5)
                  .map([](int v) { return v + 1; })
                  .sink([&](const Completion<Never>&) { ++finished; }, [&](int v) { seen.push_back(v); });
    std::string error;
    auto t2 = Fail<int, std::string>("nope").sink(
        [&](const Completion<std::string>& c) { error = *c.error(); }, [&](int) { ADD_FAILURE(); });
    EXPECT_EQ(seen, (std::vector<int>{6}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(error, "nope");
}

TEST(Subjects, ManySubscribersCancelInAnyOrderAlsoDuringADelivery)
{
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    std::vector<AnyCancellable> subscriptions(40);
    for (int i = 0; i < 40; ++i) {
        subscriptions[static_cast<std::size_t>(i)] = subject.sink([&, i](const int& value) {
            seen.push_back(i);
            // The first to hear the first value cancels a later one and an earlier one.
            if (i == 3 && value == 1) {
                subscriptions[30].cancel();
                subscriptions[2].cancel();
            }
        });
    }
    for (const int i : {39, 0, 20, 21, 5, 5, 31, 32, 33, 34, 35, 36, 37, 38, 1, 6, 7, 8, 9, 10})
        subscriptions[static_cast<std::size_t>(i)].cancel();
    subject.send(1);
    std::vector<int> expected{2, 3};
    for (int i = 4; i < 30; ++i) {
        if (i != 5 && !(i >= 6 && i <= 10) && i != 20 && i != 21)
            expected.push_back(i);
    }
    EXPECT_EQ(seen, expected) << "a cancelled subscriber hears nothing more, even in the same delivery";
    expected.erase(expected.begin()); // 2 is gone now
    seen.clear();
    auto late = subject.sink([&](const int&) { seen.push_back(40); });
    expected.push_back(40);
    subject.send(2);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(subject.subscriberCount(), expected.size());
}

TEST(Operators, AssignWritesIntoObjectAndWeakFormDoesNotKeepItAlive)
{
    struct Target {
        int number = 0;
    };
    PassthroughSubject<int> subject;
    auto target = std::make_shared<Target>();
    auto strong = subject.assign(&Target::number, target);
    subject.send(7);
    EXPECT_EQ(target->number, 7);
    strong.cancel();

    std::weak_ptr<Target> watch = target;
    auto weak = subject.assign(&Target::number, std::weak_ptr<Target>(target));
    subject.send(8);
    EXPECT_EQ(target->number, 8);
    std::vector<int> seen;
    auto weakSink = subject.sink(std::weak_ptr<Target>(target),
        std::function<void(Target&, const int&)>(
            [&](Target& object, const int& value) { seen.push_back(object.number + value); }));
    subject.send(1);
    EXPECT_EQ(seen, std::vector<int>{2});
    target.reset();
    EXPECT_TRUE(watch.expired());
    subject.send(9); // ignored by both, no crash
    EXPECT_EQ(seen, std::vector<int>{2});
}

TEST(Operators, ReceiveOnMainDeliversOnlyOnTheMainQueue)
{
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    std::atomic<bool> offMain{false};
    auto token = subject.receiveOn(DispatchQueue::main()).sink([&](int v) {
        if (!DispatchQueue::isMainThread()) {
            offMain = true;
        }
        seen.push_back(v);
    });
    subject.send(1);
    EXPECT_TRUE(seen.empty()); // always a hop, even from the main thread
    auto background = DispatchQueue::serial("sender");
    background.sync([&] {
        for (int v = 2; v <= 50; ++v) {
            subject.send(v);
        }
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return seen.size() == 50; }));
    EXPECT_FALSE(offMain.load());
    for (int v = 1; v <= 50; ++v) {
        EXPECT_EQ(seen[static_cast<std::size_t>(v - 1)], v);
    }
    // Values already queued for the main queue are dropped by a cancel.
    subject.send(51);
    token.cancel();
    testsupport::drainMainLoop();
    EXPECT_EQ(seen.size(), 50u);
}

TEST(Operators, DebounceDeliversTheLastValueOfABurstDrivenByTheClock)
{
    ManualClock clock;
    ScopedClock scoped(clock);
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    auto token = subject.debounce(0.15, DispatchQueue::main()).sink([&](int v) { seen.push_back(v); });
    subject.send(1);
    clock.advance(100ms);
    subject.send(2);
    clock.advance(100ms); // 0.1 s after the last value: not yet
    testsupport::drainMainLoop();
    EXPECT_TRUE(seen.empty());
    subject.send(3);
    clock.advance(150ms);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !seen.empty(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(seen, (std::vector<int>{3}));

    subject.send(4);
    subject.sendCompletion(Completion<Never>::finished()); // the pending value is not lost
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), 4);
}

// A burst of values inside one quiet period keeps one pending deadline, not one
// queued block per value.
TEST(Operators, DebounceOfALongBurstHoldsOneDeadline)
{
    ManualClock clock;
    ScopedClock scoped(clock);
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    auto token = subject.debounce(1.0, DispatchQueue::main()).sink([&](int v) { seen.push_back(v); });
    subject.send(0);
    const std::size_t before = heapInUse();
    constexpr int kValues = 100'000;
    for (int i = 1; i <= kValues; ++i) {
        subject.send(i);
    }
    const std::size_t grown = heapInUse() - std::min(before, heapInUse());
    EXPECT_LT(grown, 1'000'000u) << "bytes held for " << kValues << " values";
    clock.advance(1s);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !seen.empty(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(seen, (std::vector<int>{kValues}));
}

TEST(Subjects, ConcurrentSendSubscribeAndCancelAreSafe)
{
    PassthroughSubject<int> subject;
    std::atomic<int> received{0};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop) {
            subject.send(1);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto token = subject.sink([&](int) { received.fetch_add(1, std::memory_order_relaxed); });
        if (i % 3 == 0) {
            token.cancel();
        }
    }
    stop = true;
    sender.join();
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

namespace {

class Model : public ObservableObject {
public:
    Published<int> count{this, 0};
    Published<std::vector<std::string>> names{this};
};

} // namespace

TEST(ObservableObject, WriteAnnouncesOnceBeforeTheStore)
{
    auto model = std::make_shared<Model>();
    std::vector<int> seenAtAnnouncement;
    auto token = model->objectWillChange().sink([&](Void) { seenAtAnnouncement.push_back(model->count); });
    model->count = 5;
    EXPECT_EQ(seenAtAnnouncement, (std::vector<int>{0})); // the old value: not stored yet
    EXPECT_EQ(model->count.get(), 5);
    model->count = 5; // the same value is announced again
    EXPECT_EQ(seenAtAnnouncement.size(), 2u);
}

TEST(ObservableObject, ReadNeitherAnnouncesNorMakesAPublisher)
{
    Model model;
    EXPECT_FALSE(model.hasObjectWillChangePublisher());
    int announcements = 0;
    auto token = model.objectWillChange().sink([&](Void) { ++announcements; });
    int sum = model.count + static_cast<int>(model.names->size()) + *model.count;
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(announcements, 0);
    EXPECT_FALSE(model.count.hasPublisher());
    EXPECT_FALSE(model.names.hasPublisher());
}

TEST(ObservableObject, PropertyPublisherSendsCurrentThenNewValuesAndModifyAnnouncesOnce)
{
    Model model;
    int announcements = 0;
    auto willChange = model.objectWillChange().sink([&](Void) { ++announcements; });
    std::vector<std::size_t> sizes;
    auto token = model.names.publisher().sink([&](const std::vector<std::string>& v) { sizes.push_back(v.size()); });
    EXPECT_TRUE(model.names.hasPublisher());
    model.names.modify([](auto& list) {
        list.push_back("a");
        list.push_back("b");
        list.push_back("c");
    });
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 3}));
}

TEST(ObservableObject, SubscriptionOutlivingTheObjectIsHarmless)
{
    AnyCancellable willChange, values;
    std::optional<Published<int>::Publisher> kept;
    {
        Model model;
        willChange = model.objectWillChange().sink([](Void) {});
        kept = model.count.publisher();
        values = kept->sink([](int) {});
    }
    std::vector<int> late;
    auto token = kept->sink([&](int v) { late.push_back(v); });
    EXPECT_TRUE(late.empty()); // the property is gone: no current value to give
    willChange.cancel();
    values.cancel();
}

namespace {
// Stands in for another thread that sends while a subscriber is joining: the
// send lands after the subject registered the subscriber, before it handed
// over the initial value.
class SendsWhileJoining final : public Subscriber<int, Never> {
public:
    explicit SendsWhileJoining(CurrentValueSubject<int> subject)
        : subject_(std::move(subject))
    {
    }
    void receiveSubscription(std::shared_ptr<Subscription> subscription) override
    {
        subscription_ = std::move(subscription);
        subject_.send(2);
    }
    void receiveValue(const int& value) override { seen.push_back(value); }
    void receiveCompletion(const Completion<Never>&) override { }
    void stop() { subscription_->cancel(); }
    std::vector<int> seen;

private:
    CurrentValueSubject<int> subject_;
    std::shared_ptr<Subscription> subscription_;
};
} // namespace

// A joining subscriber sees the old value and then the newer one, never the
// newer one followed by a stale first value.
TEST(Subjects, AValueSentWhileASubscriberJoinsFollowsItsFirstValue)
{
    CurrentValueSubject<int> subject(1);
    auto subscriber = std::make_shared<SendsWhileJoining>(subject);
    subject.subscribe(subscriber);
    EXPECT_EQ(subject.value(), 2);
    EXPECT_EQ(subscriber->seen, (std::vector<int>{1, 2}));
    subscriber->stop();
}

// A subject delivers on every sending thread: removeDuplicates must guard its
// last value (the address sanitizer catches it otherwise).
TEST(Operators, RemoveDuplicatesIsSafeWithSendersOnTwoThreads)
{
    PassthroughSubject<std::string> subject;
    std::atomic<int> delivered{0};
    auto token = subject.removeDuplicates().sink([&](const std::string&) { delivered++; });
    auto sender = [&](char c) {
        for (int i = 0; i < 20000; ++i) {
            subject.send(std::string(64 + (i % 7), c));
        }
    };
    std::thread a(sender, 'a');
    std::thread b(sender, 'b');
    a.join();
    b.join();
    EXPECT_GE(delivered.load(), 2);
}

namespace {

// A target of watches: counts the calls it gets.
struct WatchTarget {
    int calls = 0;
    std::function<void()> onCall;
    static void notify(const std::shared_ptr<void>& target)
    {
        auto& self = *static_cast<WatchTarget*>(target.get());
        ++self.calls;
        if (self.onCall) {
            self.onCall();
        }
    }
};

} // namespace

TEST(ObjectWatches, CalledForEachAnnouncementWhileBothLive)
{
    Model model;
    auto object = std::make_shared<WatchTarget>();
    auto property = std::make_shared<WatchTarget>();
    auto objectWatch = model.watch(object, &WatchTarget::notify);
    auto propertyWatch = model.count.watch(property, &WatchTarget::notify);
    model.count = 1;
    model.names.modify([](auto& names) { names.push_back("a"); });
    EXPECT_EQ(object->calls, 2);
    EXPECT_EQ(property->calls, 1); // its own property only

    // A watch that goes hears nothing more; one whose target went calls nothing.
    objectWatch.cancel();
    EXPECT_FALSE(objectWatch.isActive());
    model.count = 2;
    EXPECT_EQ(object->calls, 2);
    EXPECT_EQ(property->calls, 2);
    std::weak_ptr<WatchTarget> gone = property;
    property.reset();
    model.count = 3;
    EXPECT_TRUE(gone.expired()); // held weakly: the watch keeps no target alive
}

TEST(ObjectWatches, ManyWatchesComeAndGoInAnyOrderAlsoDuringAnAnnouncement)
{
    Model model;
    std::vector<std::shared_ptr<WatchTarget>> targets;
    std::vector<ObjectWatch> watches;
    for (int i = 0; i < 100; ++i) {
        targets.push_back(std::make_shared<WatchTarget>());
        watches.push_back(model.watch(targets.back(), &WatchTarget::notify));
    }
    // Every other one goes; their slots are taken again by new ones.
    for (std::size_t i = 0; i < watches.size(); i += 2) {
        watches[i] = ObjectWatch();
    }
    for (std::size_t i = 0; i < watches.size(); i += 4) {
        watches[i] = model.watch(targets[i], &WatchTarget::notify);
    }
    // One target, when called, drops all watches and adds one: the announcement still reaches those
    // that were present when it began, and nothing breaks.
    ObjectWatch added;
    targets[1]->onCall = [&] {
        watches.clear();
        added = model.watch(targets[3], &WatchTarget::notify);
    };
    model.count = 1;
    int called = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        called += targets[i]->calls;
        EXPECT_EQ(targets[i]->calls, i % 2 == 1 || i % 4 == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(called, 75);
    model.count = 2;
    EXPECT_EQ(targets[3]->calls, 2); // only the watch added during the first
    EXPECT_EQ(targets[1]->calls, 1);
}

TEST(ObjectWatches, AWatchOutlivingItsObjectIsHarmless)
{
    auto target = std::make_shared<WatchTarget>();
    ObjectWatch objectWatch, propertyWatch;
    {
        Model model;
        objectWatch = model.watch(target, &WatchTarget::notify);
        propertyWatch = model.count.watch(target, &WatchTarget::notify);
        model.count = 1;
    }
    EXPECT_EQ(target->calls, 2);
    objectWatch.cancel();
    propertyWatch = ObjectWatch();
}

TEST(ObjectWatches, AnnouncementsFromOtherThreadsWhileWatchesComeAndGo)
{
    Model model;
    auto target = std::make_shared<WatchTarget>();
    std::atomic<bool> stop = false;
    std::atomic<int> announced = 0;
    std::thread announcer([&] {
        while (!stop) {
            model.sendObjectWillChange();
            ++announced;
        }
    });
    // The target counts from several threads: each call is counted elsewhere.
    std::atomic<int> calls = 0;
    auto counting = std::make_shared<std::atomic<int>*>(&calls);
    auto notify = [](const std::shared_ptr<void>& t) { ++**static_cast<std::atomic<int>**>(t.get()); };
    while (announced == 0) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 2000; ++i) {
        ObjectWatch watch = model.watch(counting, notify);
        if (i % 3 == 0) {
            std::this_thread::yield();
        }
    }
    stop = true;
    announcer.join();
    EXPECT_GT(announced.load(), 0);
    EXPECT_LE(calls.load(), announced.load());
}
