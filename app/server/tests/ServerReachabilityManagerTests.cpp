// Server reachability over a network path the test feeds and the test content server's health
// endpoint.
#include <gtest/gtest.h>

#include "app/server/ServerReachabilityManager.h"
#include "app/server/tests/ServerTestSupport.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/network/ScriptedPaths.h"

using foundation::network::NetworkPath;
using foundation::network::PathMonitor;
using namespace std::chrono_literals;

namespace {

using PathFeed = testsupport::ScriptedPaths;

class ReachabilityTest : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        reachability_ = vitrane::app::ServerReachabilityManager::make({manager_, feed_.factory()});
    }
    void TearDown() override
    {
        reachability_.reset();
        ServerFixture::TearDown();
    }

    bool settlesAt(bool reachable)
    {
        return testsupport::runMainLoopUntil([&] { return reachability_->isReachable.get() == reachable; }, 30s);
    }
    std::size_t healthChecks() const { return server_.requests("/api/v1/authenticate/health").size(); }

    PathFeed feed_;
    std::shared_ptr<vitrane::app::ServerReachabilityManager> reachability_;
};

} // namespace

TEST_F(ReachabilityTest, NoNetworkMeansUnreachableWithoutARequest)
{
    testsupport::LogRecorder log;
    EXPECT_FALSE(reachability_->isReachable.get());
    EXPECT_TRUE(reachability_->networkMonitor().isEnabled());
    feed_.push(NetworkPath::Status::unsatisfied);
    testsupport::drainMainLoop();
    EXPECT_FALSE(reachability_->isReachable.get());
    EXPECT_EQ(healthChecks(), 0u);
    EXPECT_TRUE(events_->messages().empty());
    const auto lines = log.messages(foundation::logging::Level::debug);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Network status changed: notReachable"), lines.end());
}

TEST_F(ReachabilityTest, HealthAnswerDecides)
{
    // The default answer is 204.
    feed_.push(NetworkPath::Status::satisfied);
    ASSERT_TRUE(settlesAt(true));
    EXPECT_EQ(healthChecks(), 1u);
    EXPECT_EQ(lastRequest().method, "GET");

    server_.script("GET", "/api/v1/authenticate/health", {testsupport::ScriptedAnswer{.status = 500, .delay = 50ms}});
    feed_.push(NetworkPath::Status::satisfied);
    ASSERT_TRUE(settlesAt(false));
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"No server connectivity"});

    // A lost path needs no request.
    server_.script("GET", "/api/v1/authenticate/health", {testsupport::ScriptedAnswer{.status = 200}});
    feed_.push(NetworkPath::Status::satisfied);
    ASSERT_TRUE(settlesAt(true));
    feed_.push(NetworkPath::Status::unsatisfied);
    ASSERT_TRUE(settlesAt(false));
    EXPECT_EQ(healthChecks(), 3u);
}

TEST_F(ReachabilityTest, TwoQuickUpdatesCheckTwiceAndTheLastAnswerDecides)
{
    const std::string health = "/api/v1/authenticate/health";
    // The first check's success is held until the second check has failed.
    server_.script("GET", health,
        {testsupport::ScriptedAnswer{.status = 204, .held = true}, testsupport::ScriptedAnswer{.status = 500}});
    feed_.push(NetworkPath::Status::satisfied);
    feed_.push(NetworkPath::Status::satisfied);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !events_->messages().empty(); }, 30s));
    EXPECT_FALSE(reachability_->isReachable.get());
    server_.release("GET", health);
    ASSERT_TRUE(settlesAt(true));
    EXPECT_EQ(healthChecks(), 2u);
    EXPECT_EQ(events_->count("No server connectivity"), 1u);
}

TEST_F(ReachabilityTest, PathLostDuringACheckThatSucceeds)
{
    const std::string health = "/api/v1/authenticate/health";
    feed_.push(NetworkPath::Status::satisfied);
    ASSERT_TRUE(settlesAt(true));
    server_.script("GET", health, {testsupport::ScriptedAnswer{.status = 204, .held = true}});
    feed_.push(NetworkPath::Status::satisfied);
    testsupport::drainMainLoop();
    ASSERT_TRUE(server_.waitForRequests(2, health));
    feed_.push(NetworkPath::Status::unsatisfied);
    // First false from the path, then true from the late answer.
    ASSERT_TRUE(settlesAt(false));
    server_.release("GET", health);
    ASSERT_TRUE(settlesAt(true));
}

TEST_F(ReachabilityTest, AGoneManagerOnlyTellsTheFailure)
{
    server_.script("GET", "/api/v1/authenticate/health", {testsupport::ScriptedAnswer{.status = 503, .held = true}});
    feed_.push(NetworkPath::Status::satisfied);
    testsupport::drainMainLoop();
    ASSERT_TRUE(server_.waitForRequests(1, "/api/v1/authenticate/health"));
    reachability_.reset();
    server_.release("GET", "/api/v1/authenticate/health");
    // Updates after the manager went reach nobody.
    feed_.push(NetworkPath::Status::satisfied);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !events_->messages().empty(); }, 30s));
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"No server connectivity"});
    EXPECT_EQ(healthChecks(), 1u);
}
