#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/extensions/CharacterSet.h"

namespace platform {
class DispatchData;
}

namespace foundation {

// Text operations. Texts are UTF-8; "character" means an extended grapheme cluster, as in
// characters() (Characters.h).

// Red, green, blue and alpha, each 0 to 1.
struct RGBAComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    bool operator==(const RGBAComponents&) const = default;
};

// The error of the hex colour reader.
struct ColorError {
    enum class Kind { invalidHexString };
    Kind kind = Kind::invalidHexString;
    // The whole rejected input.
    std::string input;

    static ColorError invalidHexString(std::string input) { return {Kind::invalidHexString, std::move(input)}; }
    std::string description() const { return "Invalid hex colour string: \"" + input + "\""; }
    bool operator==(const ColorError&) const = default;
};

// Reads "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (alpha ff when not given). Any other length, or
// no leading "#", fails with invalidHexString carrying the input. Digits are read as one hex number
// up to the first character that is not a hex digit (so "#12345g" reads as 0x12345 over eight
// digits); nothing readable gives 0.
Result<RGBAComponents, ColorError> rgbaComponents(std::string_view text);

// Split at every newline scalar (U+000A to U+000D, U+0085, U+2028, U+2029); consecutive
// separators give empty elements, so "a\r\nb" gives "a", "", "b".
std::vector<std::string> lines(std::string_view text);

// The words of the text in order, by ICU word boundaries; spaces and punctuation are not words.
std::vector<std::string> words(std::string_view text);

// Without a leading "0x" (lower-case x only).
std::string droppingHexPrefix(std::string_view text);

// Without the prefix when the text begins with it (character by character); otherwise unchanged.
std::string removingPrefix(std::string_view text, std::string_view prefix);

// Without the scalars of the set at both ends.
std::string trimmed(std::string_view text, const CharacterSet& set);

// Non-overlapping, case-sensitive occurrences found left to right; 0 for an empty needle.
std::size_t occurrences(std::string_view text, std::string_view needle);

// Removes characters from the front (or back) while the predicate holds; returns how many.
std::size_t trimLeading(std::string& text, const std::function<bool(std::string_view)>& predicate);
std::size_t trimTrailing(std::string& text, const std::function<bool(std::string_view)>& predicate);

// The characters for which the predicate holds, in order.
std::string keepingCharacters(std::string_view text, const std::function<bool(std::string_view)>& predicate);

// True when every character lies in [lower, upper] (compared by scalar values); true for "".
bool containsOnlyCharacters(std::string_view text, std::string_view lower, std::string_view upper);

// All characters in order, positions starting at 0.
std::vector<std::string> characterSlice(std::string_view text);

// The text with every occurrence of the target, from left to right and without overlaps,
// replaced; inserted text is not searched again. An empty target changes nothing.
std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement);

// For each (key, value) in iteration order, replaces every "{key}" with the value, each
// replacement applied to the result of the previous one.
template <typename Pairs> std::string replacingPlaceholders(std::string_view text, const Pairs& pairs)
{
    std::string result(text);
    for (const auto& [key, value] : pairs)
        result = replacingOccurrences(result, "{" + std::string(key) + "}", std::string_view(value));
    return result;
}

// The UTF-8 bytes as dispatch data.
platform::DispatchData dispatchData(std::string_view text);

// The regions of the data that are ASCII text, appended in order; other regions are skipped.
std::string asciiString(const platform::DispatchData& data);

} // namespace foundation
