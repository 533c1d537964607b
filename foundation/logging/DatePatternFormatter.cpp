#include "foundation/logging/DatePatternFormatter.h"

#include <unicode/basictz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace foundation::logging {

namespace {

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::unique_ptr<icu::TimeZone> makeZone(std::string_view identifier)
{
    if (identifier.empty()) {
        return nullptr;
    }
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(identifier)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) {
        return nullptr;
    }
    return zone;
}

// Milliseconds since 1970, rounded down (also before 1970), as ICU counts.
std::int64_t millisecondsSince1970(std::chrono::system_clock::time_point date)
{
    return std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
}

// One field or literal of a numeric pattern.
struct Part {
    enum class Kind { literal, year, month, day, hour, minute, second, fraction };
    Kind kind;
    int count = 0;
    std::string text;
};

// The parts of a pattern made only of numeric year, month, day, 24-hour,
// minute, second and millisecond fields and literal text; absent for
// anything else (names, 12-hour clocks, zones, week fields), which ICU does.
std::optional<std::vector<Part>> numericParts(std::string_view pattern)
{
    std::vector<Part> parts;
    auto literal = [&](std::string_view text) {
        if (parts.empty() || parts.back().kind != Part::Kind::literal) {
            parts.push_back({Part::Kind::literal, 0, {}});
        }
        parts.back().text.append(text);
    };
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            std::size_t end = i + 1;
            std::string quoted;
            for (;;) {
                if (end >= pattern.size()) {
                    return std::nullopt; // unterminated: ICU decides
                }
                if (pattern[end] == '\'') {
                    if (end + 1 < pattern.size() && pattern[end + 1] == '\'') {
                        quoted += '\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                quoted += pattern[end++];
            }
            literal(quoted);
            i = end + 1;
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            literal(pattern.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t run = i;
        while (run < pattern.size() && pattern[run] == c) {
            ++run;
        }
        int count = static_cast<int>(run - i);
        i = run;
        Part::Kind kind;
        switch (c) {
        case 'y':
            kind = Part::Kind::year;
            break;
        case 'M':
            kind = Part::Kind::month;
            break;
        case 'd':
            kind = Part::Kind::day;
            break;
        case 'H':
            kind = Part::Kind::hour;
            break;
        case 'm':
            kind = Part::Kind::minute;
            break;
        case 's':
            kind = Part::Kind::second;
            break;
        case 'S':
            kind = Part::Kind::fraction;
            break;
        default:
            return std::nullopt;
        }
        bool twoDigitsAtMost = kind != Part::Kind::year && kind != Part::Kind::fraction;
        if ((twoDigitsAtMost && count > 2) || (kind == Part::Kind::fraction && count > 3) || count > 9) {
            return std::nullopt;
        }
        parts.push_back({kind, count, {}});
    }
    return parts;
}

void appendNumber(std::string& out, std::int64_t value, int minimumDigits)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (end - first < minimumDigits) {
        *--first = '0';
    }
    out.append(first, end);
}

} // namespace

struct DatePatternFormatter::Private {
    static inline std::atomic<std::uint64_t> nextSerial{1};
    const std::uint64_t serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
    std::mutex mutex;
    // Made when first needed where the fast path covers the pattern (ICU's formatter loads much of
    // the locale's calendar data, and the fast path formats every date of the years it takes).
    std::unique_ptr<icu::SimpleDateFormat> icuFormatter;
    std::unique_ptr<icu::TimeZone> zone;
    bool icuFormatterMade = false;

    // ICU's formatter of the pattern in the zone, made at the first call; null when ICU takes
    // no such pattern. Called with `mutex` held.
    icu::SimpleDateFormat* formatter(const std::string& pattern)
    {
        if (!icuFormatterMade) {
            icuFormatterMade = true;
            UErrorCode status = U_ZERO_ERROR;
            auto made = std::make_unique<icu::SimpleDateFormat>(
                unicode(pattern), icu::Locale::createFromName("en_US_POSIX"), status);
            if (U_SUCCESS(status)) {
                made->setTimeZone(*zone);
                icuFormatter = std::move(made);
            }
        }
        return icuFormatter.get();
    }
    // The fast path: numeric parts and the zone's one offset.
    std::optional<std::vector<Part>> parts;
    std::int64_t fixedOffset = 0;

    // The text of one whole second, with the places where its fractions go.
    struct SecondText {
        // The formatter's serial number (an address could be reused).
        std::uint64_t owner = 0;
        std::int64_t second = std::numeric_limits<std::int64_t>::min();
        std::string text;
        // Offset in text and the fraction's digit count.
        std::vector<std::pair<std::size_t, int>> fractions;
    };

    bool appendFast(std::string& out, std::int64_t milliseconds) const
    {
        // Entries come in bursts within a second: the second's text is kept
        // per thread and only the fractions are written anew.
        thread_local SecondText cached;
        std::int64_t local = milliseconds + fixedOffset;
        std::int64_t second = local >= 0 ? local / 1000 : -((-local + 999) / 1000);
        if (cached.owner != serial || cached.second != second) {
            cached.owner = 0;
            cached.text.clear();
            cached.fractions.clear();
            if (!renderSecond(cached, second)) {
                return false;
            }
            cached.owner = serial;
            cached.second = second;
        }
        std::int64_t millisecond = local - second * 1000;
        std::size_t written = 0;
        for (const auto& [offset, count] : cached.fractions) {
            out.append(cached.text, written, offset - written);
            std::int64_t value = millisecond;
            for (int i = count; i < 3; ++i) {
                value /= 10;
            }
            appendNumber(out, value, count);
            written = offset;
        }
        out.append(cached.text, written, std::string::npos);
        return true;
    }

    bool renderSecond(SecondText& into, std::int64_t second) const
    {
        using namespace std::chrono;
        auto day = floor<days>(sys_seconds(seconds(second)));
        year_month_day calendar{day};
        int year = static_cast<int>(calendar.year());
        // ICU's calendar is Julian before 1582; stay well inside the range
        // where both agree.
        if (year < 1600 || year > 9999) {
            return false;
        }
        std::int64_t inDay = second - duration_cast<seconds>(day.time_since_epoch()).count();
        auto& out = into.text;
        for (const auto& part : *parts) {
            switch (part.kind) {
            case Part::Kind::literal:
                out += part.text;
                break;
            case Part::Kind::year:
                appendNumber(out, part.count == 2 ? year % 100 : year, part.count);
                break;
            case Part::Kind::month:
                appendNumber(out, static_cast<unsigned>(calendar.month()), part.count);
                break;
            case Part::Kind::day:
                appendNumber(out, static_cast<unsigned>(calendar.day()), part.count);
                break;
            case Part::Kind::hour:
                appendNumber(out, inDay / 3600, part.count);
                break;
            case Part::Kind::minute:
                appendNumber(out, inDay / 60 % 60, part.count);
                break;
            case Part::Kind::second:
                appendNumber(out, inDay % 60, part.count);
                break;
            case Part::Kind::fraction:
                into.fractions.emplace_back(out.size(), part.count);
                break;
            }
        }
        return true;
    }
};

DatePatternFormatter::DatePatternFormatter(std::string pattern, std::string timeZone)
    : pattern_(std::move(pattern))
    , timeZone_(std::move(timeZone))
    , private_(std::make_unique<Private>())
{
}

DatePatternFormatter::~DatePatternFormatter() = default;

std::shared_ptr<const DatePatternFormatter> DatePatternFormatter::make(std::string pattern, std::string timeZone)
{
    std::shared_ptr<DatePatternFormatter> formatter(new DatePatternFormatter(std::move(pattern), std::move(timeZone)));
    auto& state = *formatter->private_;
    state.zone = makeZone(formatter->timeZone_);
    if (!state.zone) {
        state.zone.reset(icu::TimeZone::createTimeZone("GMT"));
    }
    // A zone that never changes its offset can be applied by arithmetic to a numeric pattern
    // (every such pattern is one ICU takes); ICU's formatter is then made only for a date the
    // arithmetic leaves to it.
    icu::TimeZoneTransition transition;
    auto* basic = dynamic_cast<icu::BasicTimeZone*>(state.zone.get());
    if (basic && !basic->getNextTransition(-1.84e14, true, transition)) {
        state.parts = numericParts(formatter->pattern_);
        state.fixedOffset = state.zone->getRawOffset();
    }
    if (!state.parts)
        state.formatter(formatter->pattern_);
    return formatter;
}

std::optional<std::string> DatePatternFormatter::timeZoneIdentifier(std::string_view text)
{
    auto zone = makeZone(text);
    if (!zone) {
        return std::nullopt;
    }
    icu::UnicodeString identifier;
    zone->getID(identifier);
    return utf8(identifier);
}

bool DatePatternFormatter::append(std::string& out, std::chrono::system_clock::time_point date) const
{
    auto milliseconds = millisecondsSince1970(date);
    const auto& state = *private_;
    if (state.parts && !state.parts->empty() && state.appendFast(out, milliseconds)) {
        return true;
    }
    auto text = icuString(date);
    out += text;
    return !text.empty();
}

std::string DatePatternFormatter::icuString(std::chrono::system_clock::time_point date) const
{
    auto& state = *private_;
    icu::UnicodeString text;
    {
        // ICU formatters are not promised to be safe for concurrent use.
        std::lock_guard lock(state.mutex);
        auto* icuFormatter = state.formatter(pattern_);
        if (!icuFormatter) {
            return {};
        }
        icuFormatter->format(static_cast<UDate>(millisecondsSince1970(date)), text);
    }
    return utf8(text);
}

} // namespace foundation::logging
