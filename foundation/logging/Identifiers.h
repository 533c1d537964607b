#pragma once

#include <string>
#include <string_view>

namespace foundation::logging {

// Every queue label of the logging package starts with this identifier.
inline constexpr std::string_view subsystemIdentifier = "com.vastel.ozt.tolvar.TolvarLogger";

// subsystemIdentifier + "." + the owner's name.
inline std::string queueLabel(std::string_view owner)
{
    return std::string(subsystemIdentifier) + "." + std::string(owner);
}

} // namespace foundation::logging
