#include "platform/notifications/SessionBusNotificationTransport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "testsupport/MainLoop.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

// Two programs' centres on the private session bus of the tests.
TEST(SessionBusNotificationTransport, NotificationsTravelBetweenCentresWithTheirTextValues)
{
    DistributedNotificationCenter here;
    DistributedNotificationCenter there;
    here.setTransport(makeSessionBusNotificationTransport());
    there.setTransport(makeSessionBusNotificationTransport());
    std::vector<Notification> heardThere;
    int heardHere = 0;
    there.addObserver("com.example.didStop", {}, DispatchQueue::main(),
        [&](const Notification& notification) { heardThere.push_back(notification); });
    here.addObserver("com.example.didStop", {}, DispatchQueue::main(), [&](const Notification&) { ++heardHere; });

    here.postDistributed(Notification{"com.example.didStop", {}, {{"reason", std::string("input")}, {"count", 3}}});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !heardThere.empty(); }, 10s));
    EXPECT_EQ(heardThere.front().string("reason"), "input");
    EXPECT_EQ(heardThere.front().userInfo.count("count"), 0u) << "only texts travel";
    testsupport::runMainLoopUntil([] { return false; }, 300ms);
    EXPECT_EQ(heardHere, 1) << "the sender's own signal is not posted a second time";
    EXPECT_EQ(heardThere.size(), 1u);
}

TEST(SessionBusNotificationTransport, AnotherProgramsSignalArrivesAndStoppingEndsDelivery)
{
    DistributedNotificationCenter center;
    center.setTransport(makeSessionBusNotificationTransport());
    int heard = 0;
    center.addObserver("com.example.ping", {}, DispatchQueue::main(), [&](const Notification&) { ++heard; });
    ASSERT_TRUE(sendSessionBusNotification(Notification{"com.example.ping", {}, {}}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return heard == 1; }, 10s));

    center.setTransport(nullptr);
    ASSERT_TRUE(sendSessionBusNotification(Notification{"com.example.ping", {}, {}}));
    testsupport::runMainLoopUntil([] { return false; }, 500ms);
    EXPECT_EQ(heard, 1);
}

TEST(SessionBusNotificationTransport, WithoutABusNothingIsSentOrReceived)
{
    DistributedNotificationCenter center;
    center.setTransport(makeSessionBusNotificationTransport("unix:path=/nonexistent/bus"));
    center.postDistributed(Notification{"com.example.ping", {}, {}});
    EXPECT_FALSE(sendSessionBusNotification(Notification{"com.example.ping", {}, {}}, "unix:path=/nonexistent/bus"));
}

} // namespace
