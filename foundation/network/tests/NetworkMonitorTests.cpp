// The reachability monitor, fed by a stand-in path monitor, and once over the system's own.
#include <gtest/gtest.h>

#include <mutex>

#include "foundation/future/Future.h"
#include "foundation/network/NetworkMonitor.h"
#include "testsupport/network/ScriptedPaths.h"

using namespace foundation::network;
using namespace std::chrono_literals;

namespace {

using FakePaths = testsupport::ScriptedPaths;

} // namespace

TEST(NetworkMonitor, FollowsThePathWhileStarted)
{
    FakePaths paths;
    NetworkMonitor monitor(paths.factory());
    std::mutex mutex;
    std::vector<ReachabilityStatus> heard;
    monitor.setListener([&](ReachabilityStatus status) {
        std::lock_guard lock(mutex);
        heard.push_back(status);
    });
    const auto statuses = [&] {
        std::lock_guard lock(mutex);
        return heard;
    };
    EXPECT_FALSE(monitor.isReachable());
    EXPECT_FALSE(monitor.isEnabled());

    monitor.start();
    EXPECT_TRUE(monitor.isEnabled());
    paths.push(NetworkPath::Status::satisfied);
    EXPECT_TRUE(monitor.isReachable());
    paths.push(NetworkPath::Status::satisfied);
    paths.push(NetworkPath::Status::requiresConnection);
    EXPECT_FALSE(monitor.isReachable());
    paths.push(NetworkPath::Status::unsatisfied);
    using enum ReachabilityStatus;
    EXPECT_EQ(statuses(), (std::vector{reachable, reachable, notReachable, notReachable}))
        << "every update is heard, also one that changes nothing";

    paths.push(NetworkPath::Status::satisfied);
    const auto stale = paths.handler;
    monitor.stop();
    EXPECT_FALSE(monitor.isEnabled());
    EXPECT_FALSE(monitor.isReachable()) << "not reachable at once, without a listener call";
    EXPECT_EQ(paths.cancels, 1);
    paths.queue->sync([&] { stale(NetworkPath{NetworkPath::Status::satisfied, {}}); });
    EXPECT_FALSE(monitor.isReachable()) << "an update of the stopped monitor changes nothing";
    EXPECT_EQ(statuses().size(), 5u);

    // A fresh path monitor serves the next start.
    monitor.start();
    paths.push(NetworkPath::Status::satisfied);
    EXPECT_TRUE(monitor.isReachable());
    EXPECT_EQ(statuses().size(), 6u);
}

TEST(NetworkMonitor, WatchesTheSystemsNetwork)
{
    NetworkMonitor monitor;
    foundation::Future<ReachabilityStatus> first;
    monitor.setListener([first](ReachabilityStatus status) { first.tryComplete(status); });
    monitor.start();
    const auto status = first.wait(platform::DispatchTime::now() + 60s);
    ASSERT_TRUE(status) << "the current path is reported when monitoring starts";
    const bool satisfied = monitor.currentPath().status == NetworkPath::Status::satisfied;
    EXPECT_EQ(*status == ReachabilityStatus::reachable, satisfied);
    monitor.stop();
    EXPECT_FALSE(monitor.isReachable());
}
