#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace foundation::logging {

// Formats dates with a Unicode Technical Standard #35 pattern ("yyyy/MM/dd
// HH:mm:ss.SSS") in a time zone, in the locale "en_US_POSIX". ICU does the
// work; numeric patterns in a zone without transitions (GMT, UTC, fixed
// offsets) take a fast path that gives the same text, because the logging
// thread formats one date per entry. Safe to use from any thread.
class DatePatternFormatter {
public:
    // The zone must name one (see timeZoneIdentifier()).
    static std::shared_ptr<const DatePatternFormatter> make(std::string pattern, std::string timeZone);

    ~DatePatternFormatter();
    DatePatternFormatter(const DatePatternFormatter&) = delete;
    DatePatternFormatter& operator=(const DatePatternFormatter&) = delete;

    // The identifier of the IANA time zone (or GMT offset) the text names,
    // such as "UTC", "GMT" or "Europe/Berlin"; absent when it names none.
    static std::optional<std::string> timeZoneIdentifier(std::string_view text);

    const std::string& pattern() const { return pattern_; }
    const std::string& timeZone() const { return timeZone_; }

    // Appends the date's text; false (nothing appended) when the pattern gives
    // no text, for example because it is empty or not a valid pattern.
    bool append(std::string& out, std::chrono::system_clock::time_point date) const;
    // The same through ICU alone (the reference the fast path must match).
    std::string icuString(std::chrono::system_clock::time_point date) const;

    struct Private;

private:
    DatePatternFormatter(std::string pattern, std::string timeZone);

    std::string pattern_;
    std::string timeZone_;
    std::unique_ptr<Private> private_;
};

} // namespace foundation::logging
