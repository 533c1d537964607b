#include "content/builder/ServerDateFormatter.h"

#include <cstdio>

namespace vitrane::core {

namespace {

// The decimal value of exactly `count` digits at `at`; nothing when one is not a digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<ServerDateFormatter::Date> ServerDateFormatter::date(std::string_view text) const
{
    using namespace std::chrono;
    // "yyyy-MM-ddTHH:mm:ss.SSS" is 23 characters, then "Z" or "+HH:MM".
    if (text.size() != 24 && text.size() != 29)
        return std::nullopt;
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.ddd";
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] != 'd' && text[i] != shape[i])
            return std::nullopt;
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    const auto ms = digits(text, 20, 3);
    if (!y || !mo || !d || !h || !mi || !s || !ms)
        return std::nullopt;
    int offsetMinutes = 0;
    const auto zone = text.substr(23);
    if (zone == "Z") {
        offsetMinutes = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto oh = digits(zone, 1, 2), om = digits(zone, 4, 2);
        if (!oh || !om || *oh > 23 || *om > 59)
            return std::nullopt;
        offsetMinutes = (*oh * 60 + *om) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const year_month_day day{year{*y}, month{static_cast<unsigned>(*mo)}, std::chrono::day{static_cast<unsigned>(*d)}};
    if (!day.ok() || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    const auto local = sys_days{day} + hours{*h} + minutes{*mi} + seconds{*s} + milliseconds{*ms};
    const sys_time<milliseconds> instant = local - minutes{offsetMinutes};
    // Beyond what the clock holds (about 1678 to 2262): its earliest or latest time, as the
    // JSON coding reads such dates.
    if (instant >= time_point_cast<milliseconds>(Date::max()))
        return Date::max();
    if (instant <= time_point_cast<milliseconds>(Date::min()))
        return Date::min();
    return time_point_cast<Date::duration>(instant);
}

std::string ServerDateFormatter::string(Date date) const
{
    using namespace std::chrono;
    const auto millis = floor<milliseconds>(date);
    const auto dayStart = floor<days>(millis);
    const year_month_day day{dayStart};
    const hh_mm_ss<milliseconds> time{millis - dayStart};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(day.year()),
        static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
        static_cast<int>(time.subseconds().count()));
    return buffer;
}

const ServerDateFormatter& serverDateFormatter()
{
    static const ServerDateFormatter formatter;
    return formatter;
}

} // namespace vitrane::core
