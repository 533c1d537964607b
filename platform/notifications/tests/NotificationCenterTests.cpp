#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"

using namespace platform;

namespace {
struct UpdateInfo {
    std::string provider;
};
} // namespace

TEST(NotificationCenter, DeliversByNameAndObjectIdentityWithUserInfo)
{
    NotificationCenter center;
    auto info = std::make_shared<UpdateInfo>(UpdateInfo{"compare"});
    auto other = std::make_shared<UpdateInfo>(UpdateInfo{"compare"}); // equal value, other instance
    std::vector<std::string> seen;
    center.addObserver("customContentUpdated", {}, std::nullopt, [&](const Notification& n) {
        const auto* object = n.object.get<UpdateInfo>();
        seen.push_back("any:" + (object ? object->provider : std::string("-")));
    });
    center.addObserver(
        "customContentUpdated", info, std::nullopt, [&](const Notification&) { seen.push_back("info"); });
    center.addObserver(std::nullopt, {}, std::nullopt, [&](const Notification& n) { seen.push_back("all:" + n.name); });

    center.post("customContentUpdated", info);
    center.post("customContentUpdated", other);
    center.post("ActivityProgress.didChange");
    EXPECT_EQ(seen,
        (std::vector<std::string>{"any:compare", "info", "all:customContentUpdated", "any:compare",
            "all:customContentUpdated", "all:ActivityProgress.didChange"}));

    Notification countdown{"countdown", {}, {{"remainingTime", 12}, {"label", std::string("x")}, {"big", 5ull}}};
    EXPECT_EQ(countdown.integer("remainingTime"), 12);
    EXPECT_EQ(countdown.integer("big"), 5);
    EXPECT_EQ(countdown.integer("label"), std::nullopt);
    EXPECT_EQ(countdown.integer("missing"), std::nullopt);
    EXPECT_EQ(countdown.string("label"), "x");
    EXPECT_EQ(countdown.value<double>("remainingTime"), nullptr);
}

TEST(NotificationCenter, RemovedObserverIsNotCalledEvenWithDeliveriesQueued)
{
    NotificationCenter center;
    int direct = 0, queued = 0;
    auto token = center.addObserver("n", {}, std::nullopt, [&](const Notification&) { ++direct; });
    auto queuedToken = center.addObserver("n", {}, DispatchQueue::main(), [&](const Notification&) {
        EXPECT_TRUE(DispatchQueue::isMainThread());
        ++queued;
    });
    center.post("n");
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(queued, 0); // asynchronous on its queue
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return queued == 1; }));

    center.post("n");
    center.removeObserver(queuedToken); // its delivery is waiting on the main queue
    center.removeObserver(token);
    center.post("n");
    testsupport::drainMainLoop();
    EXPECT_EQ(direct, 2);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndPostFromADelivery)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    NotificationObserverToken self;
    self = center.addObserver("first", {}, std::nullopt, [&](const Notification&) {
        seen.push_back("first");
        center.removeObserver(self);
        center.post("second");
    });
    center.addObserver("second", {}, std::nullopt, [&](const Notification&) { seen.push_back("second"); });
    center.post("first");
    center.post("first");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST(NotificationCenter, ManyObserversComeAndGoInAnyOrder)
{
    NotificationCenter center;
    std::vector<int> seen;
    std::vector<NotificationObserverToken> tokens;
    for (int i = 0; i < 40; ++i)
        tokens.push_back(center.addObserver("n", {}, std::nullopt, [&, i](const Notification&) { seen.push_back(i); }));
    // Removed from the back, the front, the middle and twice; one more added after the gaps.
    for (const int i : {39, 0, 20, 21, 5, 5, 30, 31, 32, 33, 34, 35, 36, 37, 38, 1, 2, 3, 4, 6, 7, 8})
        center.removeObserver(tokens[static_cast<std::size_t>(i)]);
    tokens.push_back(center.addObserver("n", {}, std::nullopt, [&](const Notification&) { seen.push_back(40); }));
    center.removeObserver(tokens[10]);
    center.post("n");
    std::vector<int> expected{9};
    for (int i = 11; i < 30; ++i) {
        if (i != 20 && i != 21)
            expected.push_back(i);
    }
    expected.push_back(40);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(center.observerCount(), expected.size());
}

// One thread posts without pause while the main thread adds and removes observers, which the list
// takes in place or copies while a post holds it: a removed observer's block, and what it owns,
// goes only after the posts that use it, and the observers that stay hear every post.
TEST(NotificationCenter, ObserversComeAndGoWhileAnotherThreadPosts)
{
    std::atomic<long> heardByStaying{0};
    std::atomic<bool> stop{false};
    std::atomic<long> posts{0};
    NotificationCenter center;
    for (int i = 0; i < 8; ++i)
        center.addObserver("n", {}, std::nullopt, [&](const Notification&) { heardByStaying.fetch_add(1); });
    std::thread poster([&] {
        while (!stop.load()) {
            center.post("n");
            posts.fetch_add(1);
        }
    });
    std::atomic<long> heardByLeaving{0};
    int rounds = 0;
    while (rounds < 2000 || posts.load() < 2000) {
        auto owned = std::make_shared<std::vector<int>>(16, rounds);
        const auto first = center.addObserver("n", {}, std::nullopt,
            [owned, &heardByLeaving](const Notification&) { heardByLeaving.fetch_add(owned->back() >= 0 ? 1 : 0); });
        const auto second = center.addObserver("n", {}, std::nullopt,
            [owned, &heardByLeaving](const Notification&) { heardByLeaving.fetch_add(owned->front() >= 0 ? 1 : 0); });
        owned.reset();
        center.removeObserver(rounds % 2 ? first : second);
        center.removeObserver(rounds % 2 ? second : first);
        ++rounds;
    }
    stop = true;
    poster.join();
    EXPECT_EQ(heardByStaying.load(), posts.load() * 8);
    EXPECT_EQ(center.observerCount(), 8u);
}

TEST(NotificationCenter, PublisherAndObserveTokensEndWithTheirOwners)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    {
        auto token = center.publisher("Package.contentRefreshed")
                         .map([](const Notification& n) { return n.name; })
                         .sink([&](const std::string& name) { seen.push_back(name); });
        auto observed = center.observe(
            "Package.contentRefreshed", {}, std::nullopt, [&](const Notification&) { seen.push_back("observed"); });
        EXPECT_EQ(center.observerCount(), 2u);
        center.post("Package.contentRefreshed");
        center.post("Other");
    }
    EXPECT_EQ(center.observerCount(), 0u);
    center.post("Package.contentRefreshed");
    EXPECT_EQ(seen, (std::vector<std::string>{"Package.contentRefreshed", "observed"}));
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

namespace {

class LoopbackTransport final : public DistributedNotificationTransport {
public:
    explicit LoopbackTransport(std::vector<std::string>& sent)
        : sent_(sent)
    {
    }
    void start(Receiver receiver) override { receiver_ = std::move(receiver); }
    void stop() override { receiver_ = nullptr; }
    void send(const Notification& notification) override { sent_.push_back(notification.name); }
    void arrive(std::string name)
    {
        if (receiver_) {
            receiver_(Notification{std::move(name), {}, {}});
        }
    }
    Receiver receiver_;
    std::vector<std::string>& sent_;
};

} // namespace

TEST(DistributedNotificationCenter, TransportFeedsObserversAndCarriesPosts)
{
    DistributedNotificationCenter center;
    std::vector<std::string> sent;
    auto transport = std::make_unique<LoopbackTransport>(sent);
    auto* wire = transport.get();
    int stops = 0;
    auto token
        = center.observe("com.vastel.screensaver.didstop", {}, std::nullopt, [&](const Notification&) { ++stops; });
    wire->arrive("com.vastel.screensaver.didstop"); // not attached yet: the transport has no receiver
    EXPECT_EQ(stops, 0);
    center.setTransport(std::move(transport));
    wire->arrive("com.vastel.screensaver.didstop");
    wire->arrive("something.else");
    center.postDistributed(Notification{"com.vastel.screensaver.didstop", {}, {}});
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(sent, (std::vector<std::string>{"com.vastel.screensaver.didstop"}));
}
