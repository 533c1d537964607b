#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "content/builder/TimerSettingsWriting.h"
#include "content/timers/PackageTimerSettings.h"
#include "content/timers/TimerSettings.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/system/AlertSound.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;
using namespace std::chrono_literals;

namespace {

class RecordingSound : public platform::AlertSound {
public:
    void play() override { ++plays; }
    int plays = 0;
};

// The main queue on a clock of the test's own, an alert sound that counts, and a count of the
// "TimerSettings.Ready" notifications.
class TimerSettingsTest : public testing::Test {
protected:
    void advance(std::chrono::nanoseconds by)
    {
        clock_.advance(by);
        testsupport::drainMainLoop();
    }

    static boost::json::object object(std::string_view json) { return boost::json::parse(json).as_object(); }

    std::shared_ptr<TimerSettings> read(std::string_view json)
    {
        auto decoded = TimerSettings::decoded(object(json));
        EXPECT_FALSE(decoded.isFailure()) << json << ": " << decoded.error().description();
        return decoded.isFailure() ? nullptr : decoded.value();
    }

    platform::ManualClock clock_;
    platform::ScopedClock installed_{clock_};
    std::shared_ptr<RecordingSound> sound_ = std::make_shared<RecordingSound>();
    platform::ScopedAlertSound scopedSound_{sound_};
    int ready_ = 0;
    platform::AnyCancellable readyWatch_ = platform::NotificationCenter::defaultCenter().observe(
        std::string(timerSettingsReadyNotification), {}, std::nullopt, [this](const platform::Notification& n) {
            EXPECT_FALSE(n.object);
            EXPECT_TRUE(n.userInfo.empty());
            ++ready_;
        });
};

} // namespace

TEST_F(TimerSettingsTest, ACountdownAsLongAsTheTimeOutGoesBackToThirtyWithOneSound)
{
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used);
        const auto settings
            = read(std::string(R"({"appTimeout": 180, "visibleResetTimer": 200, "usesVisibleResetTimer": )")
                + (used ? "true" : "false") + "}");
        ASSERT_TRUE(settings);
        const auto& visible = *settings->visibleResetTimer();
        EXPECT_EQ(visible.inactiveTime(), used ? -20 : 180);
        advance(149ms);
        EXPECT_EQ(visible.resetTimeInSeconds(), 200);
        advance(1ms);
        EXPECT_EQ(visible.resetTimeInSeconds(), 30);
        EXPECT_EQ(visible.displayTime(), "30");
        EXPECT_EQ(sound_->plays, used ? 1 : 2);
        advance(499ms);
        EXPECT_EQ(visible.inactiveTime(), used ? -20 : 180);
        advance(1ms);
        EXPECT_EQ(visible.inactiveTime(), used ? 150 : 180);
        // The corrected value is checked again and stays, without another sound.
        advance(2s);
        EXPECT_EQ(visible.resetTimeInSeconds(), 30);
        EXPECT_EQ(sound_->plays, used ? 1 : 2);
    }
}

TEST_F(TimerSettingsTest, AShortTimeOutSuggestsHalfAndMakesTheSettingsInvalid)
{
    PackageTimerSettings package;
    ASSERT_FALSE(package.decode(object(R"({"appTimeout": 20, "usesVisibleResetTimer": true})")).isFailure());
    const auto& settings = *package.timerSettings();
    advance(150ms);
    EXPECT_EQ(settings.visibleResetTimer()->resetTimeInSeconds(), 30);
    EXPECT_EQ(settings.visibleResetTimer()->displayTime(), "10");
    EXPECT_EQ(sound_->plays, 0);
    EXPECT_FALSE(settings.isValid());
    EXPECT_EQ(package.applicationTimeout(), 20);
    advance(500ms);
    EXPECT_EQ(settings.visibleResetTimer()->inactiveTime(), -10);
    EXPECT_EQ(package.visibleResetTimeInSeconds(), 30);
}

TEST_F(TimerSettingsTest, ATimeOutOfZeroTurnsTheCountdownOff)
{
    PackageTimerSettings package;
    ASSERT_FALSE(package.decode(object(R"({"appTimeout": 0, "usesVisibleResetTimer": true})")).isFailure());
    const auto& settings = *package.timerSettings();
    int announcements = 0;
    auto watch = settings.objectWillChange().sink([&](const platform::Void&) { ++announcements; });
    EXPECT_TRUE(settings.visibleResetTimer()->usesVisibleResetTimer());
    advance(150ms);
    EXPECT_FALSE(settings.visibleResetTimer()->usesVisibleResetTimer());
    EXPECT_GE(announcements, 1);
    EXPECT_EQ(package.applicationTimeout(), 0);
    EXPECT_EQ(sound_->plays, 0);
}

TEST_F(TimerSettingsTest, ValidSettingsArmTheTimeOutLessTheCountdown)
{
    PackageTimerSettings package;
    ASSERT_FALSE(
        package.decode(object(R"({"appTimeout": 180, "usesVisibleResetTimer": true, "visibleResetTimer": 45})"))
            .isFailure());
    EXPECT_TRUE(package.timerSettings()->isValid());
    EXPECT_EQ(package.applicationTimeout(), 135);
    EXPECT_EQ(package.visibleResetTimeInSeconds(), 45);
    package.timerSettings()->visibleResetTimer()->setUsesVisibleResetTimer(false);
    EXPECT_EQ(package.applicationTimeout(), 180);
}

TEST_F(TimerSettingsTest, DifferencesNearTheLimitsOfTheJsonHoldInsteadOfOverflowing)
{
    PackageTimerSettings package;
    ASSERT_FALSE(
        package
            .decode(object(
                R"({"appTimeout": 9223372036854775807, "usesVisibleResetTimer": true, "visibleResetTimer": -1})"))
            .isFailure());
    EXPECT_TRUE(package.timerSettings()->isValid());
    EXPECT_EQ(package.applicationTimeout(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(package.timerSettings()->visibleResetTimer()->inactiveTime(), std::numeric_limits<std::int64_t>::max());

    const auto low
        = read(R"({"appTimeout": -9223372036854775808, "usesVisibleResetTimer": true, "visibleResetTimer": 1})");
    ASSERT_TRUE(low);
    EXPECT_EQ(low->visibleResetTimer()->inactiveTime(), std::numeric_limits<std::int64_t>::min());
    advance(1s);
    EXPECT_EQ(low->visibleResetTimer()->inactiveTime(), std::numeric_limits<std::int64_t>::min());
}

TEST_F(TimerSettingsTest, MissingKeysKeepDefaultsAndMistypedOnesFail)
{
    const auto defaults = read("{}");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->autoTimeoutTimer()->timeoutTimeInSeconds(), 120);
    EXPECT_EQ(defaults->autoTimeoutTimer()->displayTime(), "");
    EXPECT_EQ(defaults->visibleResetTimer()->resetTimeInSeconds(), 30);
    EXPECT_FALSE(defaults->visibleResetTimer()->usesVisibleResetTimer());
    EXPECT_FALSE(defaults->visibleResetTimer()->page());
    const auto nulls = read(
        R"({"appTimeout": null, "usesVisibleResetTimer": null, "visibleResetTimer": null, "visibleResetTimerPage": null})");
    ASSERT_TRUE(nulls);
    EXPECT_TRUE(*nulls == *defaults);
    EXPECT_EQ(read(R"({"appTimeout": 90})")->autoTimeoutTimer()->displayTime(), "90");

    for (const auto* json : {R"({"usesVisibleResetTimer": "yes"})", R"({"appTimeout": "20"})", R"({"appTimeout": 2.5})",
             R"({"visibleResetTimer": true})", R"({"visibleResetTimerPage": "nope"})",
             R"({"visibleResetTimerPage": 4})"}) {
        PackageTimerSettings package;
        const auto before = package.timerSettings();
        const auto outcome = package.decode(object(json));
        EXPECT_TRUE(outcome.isFailure()) << json;
        EXPECT_EQ(package.timerSettings(), before) << json;
    }
    EXPECT_EQ(ready_, 0);
}

TEST_F(TimerSettingsTest, ThePageIsWrittenAsNullAndReadsAsANewIdentifierEachTime)
{
    PackageTimerSettings package;
    EXPECT_NE(package.visibleResetTimerPage(), package.visibleResetTimerPage());
    boost::json::object written;
    written["contentClassFilters"] = boost::json::array();
    encodeTimerSettings(package, written);
    EXPECT_EQ(boost::json::serialize(written),
        R"({"contentClassFilters":[],"appTimeout":120,"usesVisibleResetTimer":false,"visibleResetTimer":30,"visibleResetTimerPage":null})");

    const auto page = foundation::UUID::random();
    package.setVisibleResetTimerPage(page);
    EXPECT_EQ(package.visibleResetTimerPage(), page);
    package.timerSettings()->autoTimeoutTimer()->setTimeoutTimeInSeconds(240);
    boost::json::object again;
    encodeTimerSettings(package, again);
    EXPECT_EQ(again.at("visibleResetTimerPage").as_string(), foundation::toCodingString(page));

    PackageTimerSettings reread;
    ASSERT_FALSE(reread.decode(again).isFailure());
    // The edited settings derive their inactive time after the watch's check.
    EXPECT_FALSE(*reread.timerSettings() == *package.timerSettings());
    advance(150ms);
    advance(500ms);
    EXPECT_TRUE(*reread.timerSettings() == *package.timerSettings());
    boost::json::object third;
    encodeTimerSettings(reread, third);
    EXPECT_EQ(third, again);
}

TEST_F(TimerSettingsTest, ReadingAndReplacingPostReady)
{
    PackageTimerSettings package;
    EXPECT_EQ(ready_, 0);
    ASSERT_FALSE(package.decode(object("{}")).isFailure());
    EXPECT_EQ(ready_, 1);
    package.setTimerSettings(TimerSettings::makeDefault());
    EXPECT_EQ(ready_, 2);
}

TEST_F(TimerSettingsTest, ChangesOfEitherTimerAreTheSettingsChangesAndABurstIsCheckedOnce)
{
    auto visible = VisibleResetTimer::make(30, std::nullopt, true);
    auto idle = AutoTimeoutTimer::make(180);
    const auto settings = TimerSettings::make(idle, visible);
    EXPECT_EQ(settings->visibleResetTimer(), visible);
    EXPECT_EQ(visible->inactiveTime(), 150);
    int announcements = 0;
    auto watch = settings->objectWillChange().sink([&](const platform::Void&) { ++announcements; });
    idle->setIsEnabled(false);
    EXPECT_EQ(announcements, 1);
    visible->setPage(foundation::UUID::random());
    EXPECT_EQ(announcements, 2);

    idle->setTimeoutTimeInSeconds(100);
    advance(100ms);
    idle->setTimeoutTimeInSeconds(20);
    advance(149ms);
    EXPECT_EQ(visible->displayTime(), "");
    advance(1ms);
    EXPECT_EQ(visible->displayTime(), "10");
    EXPECT_EQ(visible->resetTimeInSeconds(), 30);
    EXPECT_EQ(sound_->plays, 0);
    advance(500ms);
    EXPECT_EQ(visible->inactiveTime(), -10);
}

TEST_F(TimerSettingsTest, ReleasedSettingsCorrectNothing)
{
    auto visible = VisibleResetTimer::make(200, std::nullopt, true);
    auto settings = TimerSettings::make(AutoTimeoutTimer::make(180), visible);
    settings.reset();
    advance(1s);
    EXPECT_EQ(visible->resetTimeInSeconds(), 200);
    EXPECT_EQ(visible->inactiveTime(), -20);
    EXPECT_EQ(sound_->plays, 0);
}

TEST_F(TimerSettingsTest, EqualityComparesBothTimersWithoutTheirDisplayTexts)
{
    const auto a = TimerSettings::makeDefault();
    const auto b = TimerSettings::makeDefault();
    a->visibleResetTimer()->setDisplayTime("12");
    a->autoTimeoutTimer()->setDisplayTime("12");
    EXPECT_TRUE(*a == *b);
    b->visibleResetTimer()->setInactiveTime(7);
    EXPECT_FALSE(*a == *b);
}
