#include <algorithm>
#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "app/analytics/tests/AnalyticsTestSupport.h"
#include "app/session/UserEventsSession.h"
#include "foundation/utilities/UUID.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "testsupport/logging/LogRecorder.h"
#include "viewengine/engine/UserSession.h"

namespace {

using vitrane::app::UserEventsSession;

TEST(UserEventsSessionTest, ANewSessionHasAFreshIdentifierStartsNowAndHasNoEnd)
{
    platform::ManualClock clock(platform::Clock::WallTime(std::chrono::seconds(1'650'000'000)));
    platform::ScopedClock scoped(clock);
    const UserEventsSession first;
    const UserEventsSession second;
    EXPECT_TRUE(foundation::UUID::fromString(first.id));
    EXPECT_NE(first.id, second.id);
    EXPECT_DOUBLE_EQ(first.start, 1'650'000'000.0);
    EXPECT_FALSE(first.end);
}

} // namespace

namespace {

// Sessions closed and replaced while the test's analytics writer is installed.
class UserEventsSessionEndTest : public analytics_tests::RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        analytics_ = vitrane::app::AnalyticsManager::make({systemInformation_, makeLogManager()});
        vitrane::app::AnalyticsEvents::setShared(analytics_);
    }
    void TearDown() override
    {
        vitrane::app::AnalyticsEvents::setShared(nullptr);
        RecordFixture::TearDown();
    }
    std::vector<std::string> lines() const { return logLines(vitrane::app::AppFolder::logsAnalytics, "Analytics"); }

    std::shared_ptr<vitrane::app::AnalyticsManager> analytics_;
    testsupport::LogRecorder log_;
};

TEST_F(UserEventsSessionEndTest, DurationIsWholeSecondsAndASecondEndChangesNothing)
{
    struct Row {
        std::chrono::milliseconds length;
        const char* duration;
    };
    for (const auto& row : {Row{std::chrono::milliseconds(59'900), "59"}, Row{std::chrono::milliseconds(400), "0"}}) {
        SCOPED_TRACE(row.duration);
        const auto before = lines().size();
        UserEventsSession session;
        clock_.advance(row.length);
        session.markEndOfSession();
        const auto end = session.end;
        clock_.advance(std::chrono::seconds(5));
        session.markEndOfSession();
        EXPECT_EQ(session.end, end);

        const auto written = lines();
        ASSERT_EQ(written.size(), before + 1);
        const auto record = decoded(written.back());
        EXPECT_EQ(record.eventType, "touchend");
        EXPECT_EQ(record.eventName, "session-end");
        EXPECT_EQ(record.eventAttributes, (std::map<std::string, std::string>{{"sessionDuration", row.duration}}));
        const std::string logged
            = std::string("UserEventsSession: duration ") + row.duration + "s for id " + session.id;
        EXPECT_EQ(std::ranges::count(log_.messages(foundation::logging::Level::info), logged), 1);
    }
}

TEST_F(UserEventsSessionEndTest, RecordsAfterAResetCarryTheNewIdentifier)
{
    int resets = 0;
    auto observation
        = platform::NotificationCenter::defaultCenter().observe(std::string(vitrane::ui::userSessionResetNotification),
            {}, std::nullopt, [&](const platform::Notification&) { ++resets; });
    const auto old = session().userEventsSession;
    analytics_->logEvent("touchend", "before", vitrane::app::AnalyticsEvents::Values{});
    vitrane::app::resetUserEventsSession(session());
    analytics_->logEvent("touchend", "after", vitrane::app::AnalyticsEvents::Values{});

    const auto fresh = session().userEventsSession;
    ASSERT_NE(fresh, old);
    EXPECT_EQ(fresh->id, foundation::UUID::fromString(fresh->id)->uuidString());
    EXPECT_FALSE(old->end);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(std::ranges::count(log_.messages(foundation::logging::Level::info),
        "Resetting UserEventsSession from " + old->id + " to " + fresh->id));
    const auto written = lines();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(decoded(written[0]).sessionID, old->id);
    EXPECT_EQ(decoded(written[1]).eventName, "session-start");
    EXPECT_EQ(decoded(written[1]).sessionID, fresh->id);
    EXPECT_EQ(decoded(written[2]).sessionID, fresh->id);
}

TEST(UserEventsSessionDurationTest, DurationsOutsideTheIntegerRangeAreClamped)
{
    using Limits = std::numeric_limits<std::int64_t>;
    EXPECT_EQ(UserEventsSession::durationSeconds(100, 159.9), 59);
    EXPECT_EQ(UserEventsSession::durationSeconds(100, 99.5), 0);
    EXPECT_EQ(UserEventsSession::durationSeconds(100, 90.5), -9);
    EXPECT_EQ(UserEventsSession::durationSeconds(-1e30, 1e30), Limits::max());
    EXPECT_EQ(UserEventsSession::durationSeconds(1e30, -1e30), Limits::min());
    EXPECT_EQ(UserEventsSession::durationSeconds(0, 9223372036854775808.0), Limits::max());
    EXPECT_EQ(UserEventsSession::durationSeconds(0, std::numeric_limits<double>::quiet_NaN()), 0);
}

} // namespace
