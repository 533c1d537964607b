// Today's entry of a store's hours, in the store's time zone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/store/StoreHoursCalendar.h"

using vitrane::core::Store;

namespace {

std::chrono::system_clock::time_point at(double secondsSince1970)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(secondsSince1970)));
}

Store::StoreHours hoursIn(std::string timezone, std::vector<Store::Day> days)
{
    return Store::StoreHours{"R123", std::move(timezone), {"de_CH"}, std::move(days)};
}

// Sets the process's zone for one case (GLib's local zone follows TZ).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
    }
    ~ScopedTimeZone()
    {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Midnights: Zurich 2024-01-15 00:00 CET is 2024-01-14T23:00Z; Kolkata 2024-01-15 00:00 IST is
// 2024-01-14T18:30Z; Tokyo 2024-01-15 00:00 JST is 2024-01-14T15:00Z.
constexpr double zurichMidnight = 1705273200;
constexpr double kolkataMidnight = 1705257000;
constexpr double tokyoMidnight = 1705244400;
constexpr double day = 86400;

} // namespace

TEST(StoreHoursDay, TheEntryWhoseMidnightFallsOnTheLocalDateIsToday)
{
    const Store::Day zurichToday("2024-01-15", zurichMidnight, 36000, 72000);
    const Store::Day zurichYesterday("2024-01-14", zurichMidnight - day, 36000, 72000);
    // A wrong offset: 23:30 of the day before, local time.
    const Store::Day lateByHalfAnHour("2024-01-15", zurichMidnight - 1800, 0, 0);
    const Store::Day kolkataToday("2024-01-15", kolkataMidnight, 32400, 75600);
    const Store::Day kolkataTomorrow("2024-01-16", kolkataMidnight + day, 32400, 75600);
    struct Case {
        const char* name;
        Store::StoreHours hours;
        double date;
        std::optional<Store::Day> expected;
    };
    const std::vector<Case> cases{
        {"noon in Zurich", hoursIn("Europe/Zurich", {zurichYesterday, zurichToday}), zurichMidnight + 43200,
            zurichToday},
        {"just after midnight in Zurich (still the 14th in UTC)",
            hoursIn("Europe/Zurich", {zurichYesterday, zurichToday}), zurichMidnight + 60, zurichToday},
        {"a midnight at 23:30 the day before", hoursIn("Europe/Zurich", {lateByHalfAnHour}), zurichMidnight + 43200,
            std::nullopt},
        {"the first of two entries for the day",
            hoursIn("Europe/Zurich", {zurichToday, Store::Day("again", zurichMidnight + 3600, 0, 0)}),
            zurichMidnight + 43200, zurichToday},
        {"no days", hoursIn("Europe/Zurich", {}), zurichMidnight + 43200, std::nullopt},
        {"a half-hour zone, early morning", hoursIn("Asia/Kolkata", {kolkataTomorrow, kolkataToday}),
            kolkataMidnight + 1800, kolkataToday},
        {"a half-hour zone, late evening", hoursIn("Asia/Kolkata", {kolkataToday, kolkataTomorrow}),
            kolkataMidnight + day - 1, kolkataToday},
        {"a half-hour zone, next day", hoursIn("Asia/Kolkata", {kolkataToday, kolkataTomorrow}), kolkataMidnight + day,
            kolkataTomorrow},
        {"an entry with no date is skipped",
            hoursIn("Europe/Zurich",
                {Store::Day("never", 1e300, 0, 0), Store::Day("nan", std::nan(""), 0, 0), zurichToday}),
            zurichMidnight + 43200, zurichToday},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vitrane::app::day(c.hours, at(c.date)), c.expected);
    }
}

TEST(StoreHoursDay, AnUnknownZoneMatchesInTheSystemsZone)
{
    const ScopedTimeZone tokyo("Asia/Tokyo");
    const Store::Day today("2024-01-15", tokyoMidnight, 36000, 72000);
    // 01:00 UTC on the 15th: 10:00 in Tokyo; in UTC the entry would lie on the 14th.
    for (const char* zone : {"Mars/Olympus_Mons", ""}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(vitrane::app::day(hoursIn(zone, {today}), at(tokyoMidnight + 36000)), today);
    }
    EXPECT_EQ(vitrane::app::day(hoursIn("UTC", {today}), at(tokyoMidnight + 36000)), std::nullopt);
}
