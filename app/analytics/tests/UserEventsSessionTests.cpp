#include <chrono>

#include <gtest/gtest.h>

#include "app/analytics/UserEventsSession.h"
#include "foundation/utilities/UUID.h"
#include "platform/time/Clock.h"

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
