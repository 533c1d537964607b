#include "app/store/StoreHoursCalendar.h"

#include <cmath>
#include <memory>
#include <tuple>

#include <glib.h>

namespace vitrane::app {

namespace {

struct TimeZoneUnref {
    void operator()(GTimeZone* zone) const { g_time_zone_unref(zone); }
};
struct DateTimeUnref {
    void operator()(GDateTime* date) const { g_date_time_unref(date); }
};
using TimeZone = std::unique_ptr<GTimeZone, TimeZoneUnref>;
using DateTime = std::unique_ptr<GDateTime, DateTimeUnref>;

using LocalDate = std::tuple<int, int, int>;

// GLib's dates span the years 1 to 9999; a moment outside them has no date.
constexpr double earliestSeconds = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double latestSeconds = 253402300799.0; // 9999-12-31T23:59:59Z

std::optional<LocalDate> localDate(GTimeZone* zone, double secondsSince1970)
{
    if (!std::isfinite(secondsSince1970) || secondsSince1970 < earliestSeconds || secondsSince1970 > latestSeconds)
        return std::nullopt;
    // Whole seconds towards the past: a moment just before midnight stays on its day.
    const DateTime utc(g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(secondsSince1970))));
    if (!utc)
        return std::nullopt;
    const DateTime local(g_date_time_to_timezone(utc.get(), zone));
    if (!local)
        return std::nullopt;
    LocalDate date;
    g_date_time_get_ymd(local.get(), &std::get<0>(date), &std::get<1>(date), &std::get<2>(date));
    return date;
}

TimeZone storeTimeZone(const std::string& identifier)
{
    // An identifier GLib does not know gives no zone (rather than UTC) with this constructor.
    if (!identifier.empty()) {
        if (auto* zone = g_time_zone_new_identifier(identifier.c_str()))
            return TimeZone(zone);
    }
    return TimeZone(g_time_zone_new_local());
}

} // namespace

std::optional<vitrane::core::Store::Day> day(
    const vitrane::core::Store::StoreHours& hours, std::chrono::system_clock::time_point date)
{
    const auto zone = storeTimeZone(hours.timezone);
    const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
    const auto today = localDate(zone.get(), seconds);
    if (!today)
        return std::nullopt;
    for (const auto& entry : hours.days) {
        if (localDate(zone.get(), entry.midnightTimeInUTCSeconds) == today)
            return entry;
    }
    return std::nullopt;
}

} // namespace vitrane::app
