#include "foundation/logging/Level.h"

#include <cctype>
#include <string>

namespace foundation::logging {

std::string_view rawValue(Level level)
{
    return foundation::rawValue(level);
}

std::optional<Level> levelFromRawValue(std::string_view text)
{
    return foundation::fromRawValue<Level>(text);
}

Level levelFromString(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return levelFromRawValue(lower).value_or(Level::fatal);
}

std::optional<Level> levelFromIndex(std::int64_t index)
{
    if (index < 0 || index >= static_cast<std::int64_t>(allLevels.size())) {
        return std::nullopt;
    }
    return static_cast<Level>(index);
}

std::ostream& operator<<(std::ostream& stream, Level level)
{
    return stream << rawValue(level);
}

} // namespace foundation::logging
