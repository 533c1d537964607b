#pragma once

#include <chrono>

namespace foundation::coding {

// The date less its fraction of a second, as files that hold whole seconds keep it. A date text
// before the clock's range reads as the clock's earliest time, which has no whole second at or
// below it in the clock's nanoseconds: it rounds up to the first whole second instead, which a
// file writes and reads back as the same date.
inline std::chrono::system_clock::time_point wholeSeconds(std::chrono::system_clock::time_point date)
{
    constexpr auto earliest = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::time_point::min());
    return date < earliest ? earliest : std::chrono::floor<std::chrono::seconds>(date);
}

} // namespace foundation::coding
