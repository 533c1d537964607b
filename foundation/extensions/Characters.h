#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The characters (extended grapheme clusters) of UTF-8 text, as views into it. "é" written as
// "e" and a combining accent is one character, as is a flag made of two regional indicators.
std::vector<std::string_view> characters(std::string_view text);

// The byte offsets at which characters begin, followed by the text's length.
std::vector<std::size_t> characterBoundaries(std::string_view text);

// A character in its canonical (NFC) form, so that canonically equivalent
// characters ("é" precomposed, or "e" and a combining accent) compare equal and
// order the same. ASCII comes back as it is.
std::string canonicalCharacter(std::string_view character);
bool sameCharacter(std::string_view a, std::string_view b);

// Whether two texts hold the same characters, canonically equivalent forms counting as equal.
// Case-sensitive.
bool canonicallyEqual(std::string_view a, std::string_view b);
// Whether the text's first characters are those of the prefix, each compared canonically. A
// prefix that ends inside a character of the text ("e" before a combining accent) does not match.
bool hasCharacterPrefix(std::string_view text, std::string_view prefix);

// The text in lower case by Unicode's full case mapping, the same in every locale.
std::string lowercased(std::string_view text);

// The Unicode scalar values of UTF-8 text; an invalid byte reads as U+FFFD.
std::u32string scalars(std::string_view text);
void appendUTF8(std::string& out, char32_t scalar);

} // namespace foundation
