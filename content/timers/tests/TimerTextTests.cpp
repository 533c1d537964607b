#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "content/timers/AutoTimeoutTimer.h"
#include "content/timers/TimerText.h"
#include "content/timers/VisibleResetTimer.h"

using namespace vitrane::core;

namespace {

constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

} // namespace

TEST(TimerText, TypedTextsGiveSecondsOrTheTimersDefaults)
{
    struct Case {
        std::string text;
        std::int64_t idle; // AutoTimeoutTimer, starting at 90
        std::int64_t countdown; // VisibleResetTimer, starting at 90
    };
    const std::vector<Case> cases{
        {"45", 45, 45},
        {"0045", 45, 45},
        {"0", 0, 30},
        {"000", 0, 30},
        {"9223372036854775807", int64Max, int64Max},
        {"", 120, 30},
        {" 45", 120, 30},
        {"45 ", 120, 30},
        {"45s", 120, 30},
        {"4.5", 120, 30},
        {"+45", 120, 30},
        {"-45", 120, 30},
        // Arabic-Indic four and five: decimal digits of another script.
        {"\xd9\xa4\xd9\xa5", 120, 30},
        {"99999999999999999999", 120, 30},
        {"9223372036854775808", 120, 30},
        {"4\xff", 120, 30},
    };
    for (const auto& c : cases) {
        AutoTimeoutTimer idle(90);
        idle.setTimeout(c.text);
        EXPECT_EQ(idle.timeoutTimeInSeconds(), c.idle) << c.text;
        EXPECT_EQ(idle.displayTime(), std::to_string(c.idle)) << c.text;
        VisibleResetTimer countdown(90);
        countdown.setResetTime(c.text);
        EXPECT_EQ(countdown.resetTimeInSeconds(), c.countdown) << c.text;
        EXPECT_EQ(countdown.displayTime(), std::to_string(c.countdown)) << c.text;
    }
}

TEST(TimerText, TheCurrentValueAnnouncesNothingWhileTheFallbackAlwaysStores)
{
    AutoTimeoutTimer idle(90);
    EXPECT_EQ(idle.displayTime(), "");
    int announcements = 0;
    auto watch = idle.objectWillChange().sink([&](const platform::Void&) { ++announcements; });
    idle.setTimeout("90");
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(idle.displayTime(), "");

    AutoTimeoutTimer atDefault(120);
    auto defaultWatch = atDefault.objectWillChange().sink([&](const platform::Void&) { ++announcements; });
    atDefault.setTimeout("letters");
    EXPECT_GT(announcements, 0);
    EXPECT_EQ(atDefault.timeoutTimeInSeconds(), 120);
    EXPECT_EQ(atDefault.displayTime(), "120");

    VisibleResetTimer countdown(30);
    countdown.setResetTime("0");
    EXPECT_EQ(countdown.displayTime(), "30");
    VisibleResetTimer same(45);
    same.setResetTime("45");
    EXPECT_EQ(same.displayTime(), "");
}

TEST(TimerText, TheSetterKeepsTheDisplayTextAndEqualityIgnoresIt)
{
    AutoTimeoutTimer a(90), b(90);
    a.setTimeoutTimeInSeconds(90);
    EXPECT_EQ(a.displayTime(), "90");
    EXPECT_EQ(b.displayTime(), "");
    EXPECT_TRUE(a == b);
    b.setIsEnabled(false);
    EXPECT_FALSE(a == b);
    a.setTimeoutTimeInSeconds(-5);
    EXPECT_EQ(a.displayTime(), "-5");

    VisibleResetTimer c(30), d(30);
    c.setDisplayTime("15");
    EXPECT_TRUE(c == d);
    d.setInactiveTime(4);
    EXPECT_FALSE(c == d);
    d.setInactiveTime(0);
    d.setPage(foundation::UUID::random());
    EXPECT_FALSE(c == d);
}

TEST(TimerText, DifferencesHoldAtTheEndsOfTheRange)
{
    EXPECT_EQ(saturatingDifference(180, 30), 150);
    EXPECT_EQ(saturatingDifference(20, 30), -10);
    EXPECT_EQ(saturatingDifference(int64Max, -1), int64Max);
    EXPECT_EQ(saturatingDifference(int64Min, 1), int64Min);
    EXPECT_EQ(saturatingDifference(-1, int64Min), int64Max);
    EXPECT_EQ(saturatingDifference(int64Min, int64Min), 0);
}
