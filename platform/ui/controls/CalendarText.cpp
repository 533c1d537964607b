#include "platform/ui/controls/CalendarText.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace platform::ui {

namespace {

std::u16string toUtf16(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(
        reinterpret_cast<UChar*>(out.data()), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    return U_SUCCESS(status) ? out : std::u16string();
}

std::string toUtf8(const UChar* text, int32_t length)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t size = 0;
    u_strToUTF8(nullptr, 0, &size, text, length, &status);
    std::string out(static_cast<std::size_t>(size), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), size, nullptr, text, length, &status);
    return U_SUCCESS(status) ? out : std::string();
}

// Calls an ICU function that writes UTF-16 into a buffer, growing it once when it is short.
template <typename Write> std::string icuText(Write&& write)
{
    std::u16string buffer(64, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(reinterpret_cast<UChar*>(buffer.data()), static_cast<int32_t>(buffer.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        buffer.assign(static_cast<std::size_t>(length) + 1, u'\0');
        status = U_ZERO_ERROR;
        length = write(reinterpret_cast<UChar*>(buffer.data()), static_cast<int32_t>(buffer.size()), &status);
    }
    return U_SUCCESS(status) ? toUtf8(reinterpret_cast<const UChar*>(buffer.data()), length) : std::string();
}

UDate toUDate(CalendarText::TimePoint moment)
{
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count());
}

} // namespace

struct CalendarText::Impl {
    std::string locale;
    std::u16string zone;
    UCalendar* calendar = nullptr;

    ~Impl()
    {
        if (calendar) {
            ucal_close(calendar);
        }
    }

    const UChar* zoneId() const { return zone.empty() ? nullptr : reinterpret_cast<const UChar*>(zone.data()); }
    int32_t zoneLength() const { return zone.empty() ? 0 : static_cast<int32_t>(zone.size()); }

    UDateFormat* formatter(UDateFormatStyle time, UDateFormatStyle date, const std::u16string& pattern = {}) const
    {
        UErrorCode status = U_ZERO_ERROR;
        UDateFormat* f = udat_open(time, date, locale.empty() ? nullptr : locale.c_str(), zoneId(), zoneLength(),
            pattern.empty() ? nullptr : reinterpret_cast<const UChar*>(pattern.data()),
            static_cast<int32_t>(pattern.size()), &status);
        if (U_FAILURE(status)) {
            if (f) {
                udat_close(f);
            }
            return nullptr;
        }
        return f;
    }
};

CalendarText::CalendarText(const std::string& locale, const std::string& timeZone)
    : impl_(std::make_unique<Impl>())
{
    impl_->locale = locale;
    impl_->zone = toUtf16(timeZone);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar = ucal_open(
        impl_->zoneId(), impl_->zoneLength(), locale.empty() ? nullptr : locale.c_str(), UCAL_GREGORIAN, &status);
    if (U_FAILURE(status)) {
        impl_->calendar = nullptr;
    }
}

CalendarText::~CalendarText() = default;

CivilTime CalendarText::civil(TimePoint moment) const
{
    CivilTime t;
    UCalendar* cal = impl_->calendar;
    if (!cal) {
        return t;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(cal, toUDate(moment), &status);
    t.year = ucal_get(cal, UCAL_YEAR, &status);
    t.month = ucal_get(cal, UCAL_MONTH, &status) + 1;
    t.day = ucal_get(cal, UCAL_DATE, &status);
    t.hour = ucal_get(cal, UCAL_HOUR_OF_DAY, &status);
    t.minute = ucal_get(cal, UCAL_MINUTE, &status);
    t.second = ucal_get(cal, UCAL_SECOND, &status);
    return U_SUCCESS(status) ? t : CivilTime{};
}

CalendarText::TimePoint CalendarText::moment(const CivilTime& t) const
{
    UCalendar* cal = impl_->calendar;
    if (!cal) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    ucal_clear(cal);
    ucal_setDateTime(cal, t.year, t.month - 1, t.day, t.hour, t.minute, t.second, &status);
    UDate millis = ucal_getMillis(cal, &status);
    if (U_FAILURE(status)) {
        return {};
    }
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::milliseconds(static_cast<long long>(millis))));
}

namespace {

// Reads something of the first of a month from the calendar, or `fallback` when it cannot.
template <typename Read> int onFirstOfMonth(UCalendar* cal, int year, int month, int fallback, Read&& read)
{
    if (!cal) {
        return fallback;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucal_clear(cal);
    ucal_setDate(cal, year, month - 1, 1, &status);
    int value = read(cal, &status);
    return U_SUCCESS(status) ? value : fallback;
}

} // namespace

int CalendarText::daysInMonth(int year, int month) const
{
    return onFirstOfMonth(impl_->calendar, year, month, 30,
        [](UCalendar* cal, UErrorCode* status) { return ucal_getLimit(cal, UCAL_DATE, UCAL_ACTUAL_MAXIMUM, status); });
}

int CalendarText::weekdayOfFirst(int year, int month) const
{
    return onFirstOfMonth(impl_->calendar, year, month, 1,
        [](UCalendar* cal, UErrorCode* status) { return ucal_get(cal, UCAL_DAY_OF_WEEK, status); });
}

int CalendarText::firstDayOfWeek() const
{
    return impl_->calendar ? ucal_getAttribute(impl_->calendar, UCAL_FIRST_DAY_OF_WEEK) : 1;
}

std::vector<std::string> CalendarText::weekdaySymbols() const
{
    std::vector<std::string> names;
    UDateFormat* f = impl_->formatter(UDAT_NONE, UDAT_MEDIUM);
    for (int day = 1; day <= 7; ++day) {
        names.push_back(f ? icuText([&](UChar* out, int32_t size, UErrorCode* status) {
            return udat_getSymbols(f, UDAT_STANDALONE_SHORTER_WEEKDAYS, day, out, size, status);
        })
                          : std::string());
    }
    if (f) {
        udat_close(f);
    }
    return names;
}

std::string CalendarText::monthTitle(int year, int month) const
{
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator
        = udatpg_open(impl_->locale.empty() ? nullptr : impl_->locale.c_str(), &status);
    if (U_FAILURE(status)) {
        return {};
    }
    const std::u16string skeleton = u"yMMMM";
    std::string pattern8 = icuText([&](UChar* out, int32_t size, UErrorCode* s) {
        return udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.data()),
            static_cast<int32_t>(skeleton.size()), out, size, s);
    });
    udatpg_close(generator);
    UDateFormat* f = impl_->formatter(UDAT_PATTERN, UDAT_PATTERN, toUtf16(pattern8));
    if (!f) {
        return {};
    }
    UDate date = toUDate(moment({year, month, 1, 12, 0, 0}));
    std::string title
        = icuText([&](UChar* out, int32_t size, UErrorCode* s) { return udat_format(f, date, out, size, nullptr, s); });
    udat_close(f);
    return title;
}

std::string CalendarText::format(TimePoint moment, bool date, bool time) const
{
    // Asked for neither, ICU would fall back to a pattern with both.
    if (!date && !time) {
        return {};
    }
    UDateFormat* f = impl_->formatter(time ? UDAT_SHORT : UDAT_NONE, date ? UDAT_MEDIUM : UDAT_NONE);
    if (!f) {
        return {};
    }
    UDate when = toUDate(moment);
    std::string text
        = icuText([&](UChar* out, int32_t size, UErrorCode* s) { return udat_format(f, when, out, size, nullptr, s); });
    udat_close(f);
    return text;
}

} // namespace platform::ui
