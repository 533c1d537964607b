#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace foundation::logging {

// The seven log levels in order of severity; comparisons use this order.
enum class Level : std::uint8_t { trace, verbose, debug, info, warning, error, fatal };

inline constexpr std::array<Level, 7> allLevels{
    Level::trace, Level::verbose, Level::debug, Level::info, Level::warning, Level::error, Level::fatal};

// JSON codes a level by its raw value; any other text fails.
constexpr auto rawValues(Level)
{
    return foundation::rawValueTable<Level>(
        {{Level::trace, "trace"}, {Level::verbose, "verbose"}, {Level::debug, "debug"}, {Level::info, "info"},
            {Level::warning, "warning"}, {Level::error, "error"}, {Level::fatal, "fatal"}});
}

// The raw value: the case's own name in lower case ("trace", ..., "fatal").
std::string_view rawValue(Level level);

// Exactly one of the seven lower-case names, or nothing.
std::optional<Level> levelFromRawValue(std::string_view text);

// Lenient reading: lower-cases the text first; anything that is not a level
// name gives fatal, so an unreadable setting never hides messages.
Level levelFromString(std::string_view text);

// The level whose order (0 for trace ... 6 for fatal) is the index, or nothing.
std::optional<Level> levelFromIndex(std::int64_t index);

std::ostream& operator<<(std::ostream& stream, Level level);

} // namespace foundation::logging
