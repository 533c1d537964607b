#include "foundation/utilities/TextOperations.h"

#include <algorithm>
#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "foundation/extensions/CharacterSet.h"
#include "foundation/extensions/Characters.h"

namespace foundation {

namespace {

std::size_t utf16Length(std::string_view text)
{
    std::size_t length = 0;
    for (const char32_t scalar : scalars(text))
        length += scalar > 0xFFFF ? 2 : 1;
    return length;
}

std::string characterRange(std::string_view text, std::size_t from, std::size_t to)
{
    const auto boundaries = characterBoundaries(text);
    const auto count = boundaries.size() - 1;
    from = std::min(from, count);
    to = std::clamp(to, from, count);
    return std::string(text.substr(boundaries[from], boundaries[to] - boundaries[from]));
}

// Regular expressions are bounded in time so no input can stall the caller.
constexpr std::int32_t regexTimeLimit = 200;

bool findsMatch(const icu::RegexPattern& pattern, std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status))
        return false;
    matcher->setTimeLimit(regexTimeLimit, status);
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

} // namespace

std::optional<std::size_t> position(std::string_view text, std::string_view character)
{
    const auto all = characters(text);
    const auto found
        = std::find_if(all.begin(), all.end(), [&](std::string_view each) { return sameCharacter(each, character); });
    if (found == all.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - all.begin());
}

std::optional<std::size_t> utf16Offset(std::string_view text, std::string_view character)
{
    std::size_t offset = 0;
    for (const auto each : characters(text)) {
        if (sameCharacter(each, character))
            return offset;
        offset += utf16Length(each);
    }
    return std::nullopt;
}

std::string character(std::string_view text, std::size_t offset)
{
    return characterRange(text, offset, offset + 1);
}

std::string substring(std::string_view text, std::size_t from, std::size_t to)
{
    return characterRange(text, from, to);
}

std::string substringClosed(std::string_view text, std::size_t from, std::size_t through)
{
    return characterRange(text, from, through + 1);
}

bool isAlphanumeric(std::string_view text)
{
    if (text.empty())
        return false;
    const auto alphanumerics = CharacterSet::alphanumerics();
    const auto all = scalars(text);
    return std::all_of(all.begin(), all.end(), [&](char32_t scalar) { return alphanumerics.contains(scalar); });
}

bool isNumeric(std::string_view text)
{
    static const std::unique_ptr<icu::RegexPattern> numeric = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> pattern(
            icu::RegexPattern::compile(UNICODE_STRING_SIMPLE("(^-?[\\d]+$)|(-?[\\d]+[.,]{1}[\\d]+$)"), 0, status));
        return U_SUCCESS(status) ? std::move(pattern) : nullptr;
    }();
    return numeric && findsMatch(*numeric, text);
}

bool patternMatches(std::string_view text, std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const auto source
        = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, 0, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return false;
    return findsMatch(*compiled, text);
}

} // namespace foundation
