#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Character offsets and checks on UTF-8 text ("character" as in characters(), Characters.h).
// Offsets past the end are clamped to it.

// The offset of the first character equal to the given one, in characters or UTF-16 code units.
std::optional<std::size_t> position(std::string_view text, std::string_view character);
std::optional<std::size_t> utf16Offset(std::string_view text, std::string_view character);

// The character at the offset (empty past the end).
std::string character(std::string_view text, std::size_t offset);
// The characters from `from` up to, not including, `to`.
std::string substring(std::string_view text, std::size_t from, std::size_t to);
// The characters from `from` through `through`, both included.
std::string substringClosed(std::string_view text, std::size_t from, std::size_t through);

// Not empty, and every scalar a letter, mark or number.
bool isAlphanumeric(std::string_view text);

// An optional minus and digits making the whole text, or text that ends in a decimal number
// with "." or "," ("abc1.5" counts): the pattern (^-?[\d]+$)|(-?[\d]+[.,]{1}[\d]+$) found anywhere.
bool isNumeric(std::string_view text);

// Whether the regular expression `pattern` (ICU syntax) matches anywhere in `text`; false when
// it does not compile or runs too long. For matching text against text the caller controls:
// never for matching JSON keys, which records match by exact equality.
bool patternMatches(std::string_view text, std::string_view pattern);

} // namespace foundation
