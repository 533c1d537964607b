#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// Which parts of a date a date picker lets one choose.
struct DatePickerComponents {
    bool date = true;
    bool hourAndMinute = false;

    static constexpr DatePickerComponents dateOnly() { return {true, false}; }
    static constexpr DatePickerComponents timeOnly() { return {false, true}; }
    static constexpr DatePickerComponents dateAndTime() { return {true, true}; }
    friend bool operator==(const DatePickerComponents&, const DatePickerComponents&) = default;
};

enum class DatePickerStyle : std::uint8_t {
    automatic, // compact
    compact, // a field with the date as the locale writes it; a tap opens the calendar in a popover
    graphical, // the month as a calendar, with the time below when chosen
};
std::string toString(DatePickerStyle style);

// A date bound to a moment, shown in the environment's locale and time zone (LocaleKey,
// TimeZoneKey; month and weekday names from ICU). In the calendar a tap on a day chooses it
// (keeping the time of day), the arrows go to the month before or after, and the time row
// lowers and raises the hour and the minute. The style comes from datePickerStyle().
class DatePicker : public View {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    DatePicker(View label, Binding<TimePoint> selection, DatePickerComponents components = {});
};

View datePickerStyle(const View& view, DatePickerStyle style);

struct DatePickerStyleKey {
    using Value = DatePickerStyle;
    static constexpr const char* name = "datePickerStyle";
    static Value defaultValue() { return DatePickerStyle::automatic; }
};

} // namespace platform::ui
