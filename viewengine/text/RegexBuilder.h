#pragma once

// Only for sources that work with ICU regular expressions; keep it out of widely included headers.

#include <cstdint>
#include <memory>
#include <string>

#include <unicode/regex.h>

#include "foundation/core/Result.h"

namespace vitrane::ui {

// Patterns and texts come from packages and run on the main thread: every match stops after
// about this many steps of the match engine (roughly milliseconds).
inline constexpr std::int32_t regexTimeLimit = 200;

// The process-wide cache of compiled regular expressions, keyed by pattern and flags; bounded,
// least recently used first out. A pattern that fails to compile is not cached.
class RegexBuilder {
public:
    // UREGEX_CASE_INSENSITIVE for markup; 0 for the text generator's case-sensitive patterns.
    static foundation::Result<std::shared_ptr<const icu::RegexPattern>, std::string> compiled(
        const std::string& pattern, std::uint32_t flags);

    // A matcher over the text with the time limit set.
    static std::unique_ptr<icu::RegexMatcher> matcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text);
};

icu::UnicodeString toUnicode(const std::string& text);
std::string toUtf8(const icu::UnicodeString& text);

} // namespace vitrane::ui
