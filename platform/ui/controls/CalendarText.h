#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// A moment as a calendar shows it, in a time zone.
struct CivilTime {
    int year = 2000;
    int month = 1; // 1...12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// The Gregorian calendar of a locale and time zone (ICU): the parts of a date, month and weekday
// names and dates written as the locale writes them. An empty locale or zone is the system's; an
// unknown zone is UTC.
class CalendarText {
public:
    CalendarText(const std::string& locale, const std::string& timeZone);
    ~CalendarText();
    CalendarText(const CalendarText&) = delete;
    CalendarText& operator=(const CalendarText&) = delete;

    using TimePoint = std::chrono::system_clock::time_point;

    CivilTime civil(TimePoint moment) const;
    // The moment of a calendar time; days past the end of the month roll over.
    TimePoint moment(const CivilTime& time) const;
    int daysInMonth(int year, int month) const;
    // The weekday of the first of the month, 1 (Sunday) ... 7 (Saturday).
    int weekdayOfFirst(int year, int month) const;
    // The weekday a week starts on in the locale, 1 (Sunday) ... 7.
    int firstDayOfWeek() const;
    // The short stand-alone weekday names, Sunday first ("Su", "Mo", ... in English).
    std::vector<std::string> weekdaySymbols() const;
    // The month and year as a title ("March 2024", "März 2024").
    std::string monthTitle(int year, int month) const;
    // The date (medium style) and or the time (short style) as the locale writes them; neither
    // gives an empty text.
    std::string format(TimePoint moment, bool date, bool time) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::ui
