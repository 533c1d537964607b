#include "foundation/logging/DefaultDateFormatter.h"

namespace foundation::logging {

namespace {
// Writes value as exactly `width` decimal digits ending just before `end`.
char* putDigits(char* end, long long value, int width)
{
    for (int i = 0; i < width; ++i) {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return end;
}
} // namespace

std::string DefaultDateFormatter::string(std::chrono::system_clock::time_point date)
{
    std::string text;
    append(text, date);
    return text;
}

void DefaultDateFormatter::append(std::string& out, std::chrono::system_clock::time_point date)
{
    // Calendar arithmetic rather than gmtime/strftime: this runs for every
    // formatted entry. Whole seconds, rounded down also before 1970.
    using namespace std::chrono;
    auto seconds = floor<std::chrono::seconds>(date);
    auto day = floor<days>(seconds);
    year_month_day calendar{day};
    hh_mm_ss<std::chrono::seconds> time{seconds - day};
    int year = static_cast<int>(calendar.year());
    if (year < 0 || year > 9999) {
        out += "0000-00-00 00:00:00";
        return;
    }
    char text[19];
    putDigits(text + 4, year, 4);
    text[4] = '-';
    putDigits(text + 7, static_cast<unsigned>(calendar.month()), 2);
    text[7] = '-';
    putDigits(text + 10, static_cast<unsigned>(calendar.day()), 2);
    text[10] = ' ';
    putDigits(text + 13, time.hours().count(), 2);
    text[13] = ':';
    putDigits(text + 16, time.minutes().count(), 2);
    text[16] = ':';
    putDigits(text + 19, time.seconds().count(), 2);
    out.append(text, sizeof text);
}

} // namespace foundation::logging
