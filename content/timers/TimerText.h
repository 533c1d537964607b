#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vitrane::core {

// A typed number of seconds: every Unicode scalar must be a decimal digit of some script (so a
// sign, a space or a point refuses the text), and the whole text must then read as a signed
// 64-bit decimal of ASCII digits (so other scripts' digits and values beyond the range refuse it
// too). Nothing for a refused text; text that is not UTF-8 is refused.
std::optional<std::int64_t> secondsFromText(std::string_view text);

// a - b, held at the ends of the 64-bit range instead of overflowing.
std::int64_t saturatingDifference(std::int64_t a, std::int64_t b);

} // namespace vitrane::core
